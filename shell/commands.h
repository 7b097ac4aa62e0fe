// The menu bar's commands: check marks that follow the option flags, the
// comparison-type radio group, the toggles, Speed, Refresh, Print and Exit,
// and the hand-over of the other commands.
#pragma once

#include "pm/pm.h"
#include "shell/menu_items.h"

struct Program;

// WM_MENUSELECT and WM_COMMAND of the main window.
MRESULT menu_select(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT menu_command(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);


