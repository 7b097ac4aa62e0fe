// The main window: its handles, layout state, the user messages it receives
// and its window procedure.
#pragma once

#include "pm/pm.h"

struct FileNames;

// Child window ids.
constexpr ULONG ID_OLDFILE_EF = 103;
constexpr ULONG ID_NEWFILE_EF = 104;
constexpr ULONG ID_RESULT_LB = 107;
constexpr ULONG ID_RESULT_CONTAINER = 120;
constexpr ULONG ID_OLDFILE_GB = 340;
constexpr ULONG ID_NEWFILE_GB = 341;

// The target of every user message: the client while it is being created, the frame after.
extern HWND hwndmain;
extern HWND hwnd_oldgb;
extern HWND hwnd_newgb;
extern HWND hwnd_oldef;
extern HWND hwnd_newef;
extern HWND hwnd_lb;
extern HWND hwnd_container;

// The client size from the last WM_SIZE, and scratch for vertical positions.
extern SHORT cxClient;
extern SHORT cyClient;
extern SHORT ypos;
extern HPS hpsScreen;

MRESULT winproc_Veldrift_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Both result views to 1 by 1 at (1,1) and shown; then, with relayout, a
// WM_SIZE of the last client size gives the active view the result area.
void view_switch(HWND hwnd, BOOL relayout);

// Copies both entry fields into the name buffers, as their loss of focus
// would; false when a name too long for its buffer was refused (and told).
bool copy_typed_names(FileNames& names);

// The state at process start (no client size yet). For tests and batch mode.
void reset_main_window_state();
