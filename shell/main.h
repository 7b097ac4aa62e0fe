// Start-up and shutdown: the program's main and the window-system state it keeps.
#pragma once

#include "pm/help.h"
#include "pm/stddlg.h"

extern HAB hab;
extern HMQ hmq;
extern HWND hwndHelp;
extern HWND hwndCl;
extern HELPINIT helpinit;
// The file dialogs' one record, prepared once at start-up.
extern FILEDLG pfdFiledlg;

// Arguments: old file name, new file name, and a type whose first character
// selects hex ('h', 'H') or checksum ('c', 'C'). Returns the exit status.
int veldrift_main(int argc, char** argv);

// The state at process start of main, the main window and the menu. For tests
// and batch mode, which may run the program more than once in one process.
void reset_shell_state();
