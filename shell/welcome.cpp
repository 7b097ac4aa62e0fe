#include "shell/welcome.h"

// A close request leaves the box open; every command ends it.
MRESULT dlgproc_Welcome_DB(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
    case WM_CLOSE:
    case WM_CONTROL:
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDC_WELCOME_CONTINUE) WinDismissDlg(hwnd, 0);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
