#include "shell/help_commands.h"

#include "pm/help.h"
#include "pm/stddlg.h"
#include "shell/main.h"
#include "shell/mainwindow_state.h"
#include "shell/menu_items.h"

MRESULT help_command(const MainWindow& w, USHORT command) {
  switch (command) {
    case IDM_HELP_FOR_HELP:
      WinSendMsg(w.hwndHelp, HM_DISPLAY_HELP, 0, HM_RESOURCEID);
      break;
    case IDM_EXT_HELP:
      WinSendMsg(w.hwndHelp, HM_EXT_HELP, 0, 0);
      break;
    case IDM_HELP_INDEX:
      WinSendMsg(w.hwndHelp, HM_HELP_INDEX, 0, 0);
      break;
    default:  // 323: nothing
      break;
  }
  return 0;
}

MRESULT help_request(const MainWindow& w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) == DID_HELP_PB) {
    mp2 = MPFROMLONG(w.what_file_dlg);
    WinSendMsg(w.hwndHelp, HM_DISPLAY_HELP, mp2, HM_RESOURCEID);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT help_active_window(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinSendMsg(WinQueryHelpInstance(hwnd), HM_SET_ACTIVE_WINDOW, 0, 0);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
