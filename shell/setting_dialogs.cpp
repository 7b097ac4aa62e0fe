/*
 * Runs both number dialogs through one shared procedure, told apart by a small table of control
 * ids, limits and the setting to edit. The caller's Settings pointer arrives with WM_INITDLG, is
 * stored in the window and is fetched again for each later message. The setting changes only when
 * the okay button is pressed.
 */
#include "shell/setting_dialogs.h"

#include "shell/settings.h"

namespace {

// A setting edited by a spin button between two limits.
struct SpinSetting {
  ULONG spin;
  LONG upper;
  LONG lower;
  // Pointer to member: picks which USHORT of the Settings the dialog reads and writes.
  USHORT Settings::*value;
  ULONG okay;
  ULONG cancel;
};

// The settings edited come as the dialog's creation data and stay in its
// QWL_USER word.
MRESULT setting_dialog(const SpinSetting& s, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Must come before the query below, since the WM_INITDLG case already uses the pointer.
  if (msg == WM_INITDLG) WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
  auto* settings = static_cast<Settings*>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_INITDLG: {
      HWND spin = WinWindowFromID(hwnd, s.spin);
      // The upper limit goes first; both are set before the current value, which has to lie
      // between them.
      WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(static_cast<ULONG>(s.upper)),
                 MPFROMLONG(static_cast<ULONG>(s.lower)));
      if (settings) WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(settings->*s.value), 0);
      return 0;
    }
    case WM_CLOSE:
    case WM_CONTROL:
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == s.okay) {
        LONG value = 0;
        WinSendMsg(WinWindowFromID(hwnd, s.spin), SPBM_QUERYVALUE, MPFROMP(&value), 0);
        if (settings) settings->*s.value = static_cast<USHORT>(value);
        WinDismissDlg(hwnd, 0);
      } else if (SHORT1FROMMP(mp1) == s.cancel) {
        WinDismissDlg(hwnd, 0);
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

MRESULT dlgproc_tabs_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The limits repeat those in settings.h. If only this one rose to 12, a chosen 12 would turn
  // into 0 in make_settings_sound.
  return setting_dialog({IDC_TABS_SPIN, 10, 0, &Settings::tab_cnt, IDC_TABS_OKAY, IDC_TABS_CANCEL}, hwnd, msg, mp1,
                        mp2);
}

MRESULT dlgproc_hexdisp_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return setting_dialog({IDC_HEXDISP_SPIN, 1000, 1, &Settings::hexdisp_cnt, IDC_HEXDISP_OKAY, IDC_HEXDISP_CANCEL},
                        hwnd, msg, mp1, mp2);
}
