// The main window's help: the Help menu's commands, help requests, and the
// help instance kept informed of activation and menu initialisation.
#pragma once

#include "pm/pm.h"

struct MainWindow;

// Commands 321 (help for help), 322 (extended help), 323 (nothing) and 324
// (help index). Answers 0.
MRESULT help_command(const MainWindow& window, USHORT command);
// WM_HELP: a request from the file dialog's help button (267) shows the help
// of the command that opened the dialog; every request then gets default
// processing, which applies the help tables.
MRESULT help_request(const MainWindow& window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_ACTIVATE and WM_INITMENU: HM_SET_ACTIVE_WINDOW to the window's help
// instance, then default processing.
MRESULT help_active_window(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
