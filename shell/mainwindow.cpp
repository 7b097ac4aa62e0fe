#include "shell/mainwindow.h"

HWND hwndmain = 0;
HWND hwnd_oldgb = 0;
HWND hwnd_newgb = 0;
HWND hwnd_oldef = 0;
HWND hwnd_newef = 0;
HWND hwnd_lb = 0;
HWND hwnd_container = 0;
