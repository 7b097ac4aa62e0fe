// The main window: its handles, layout state, the user messages it receives
// and its window procedure.
#pragma once

#include "pm/pm.h"
#include "shell/mainwindow_state.h"

struct FileNames;
struct Program;

MRESULT winproc_Veldrift_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Both result views to 1 by 1 at (1,1) and shown (the side-by-side panes
// instead of the list box when they are chosen for a text result, and brought
// up to date); then, with relayout, a WM_SIZE of the last client size gives
// the active view the result area.
void view_switch(Program& program, HWND hwnd, BOOL relayout);

// Copies both entry fields into the name buffers, as their loss of focus
// would; false when a name too long for its buffer was refused (and told).
bool copy_typed_names(Program& program);
