// Modal dialogs from templates and message boxes. Every modal loop is the
// layer's own, so posted messages keep being dispatched behind a dialog.
#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/resource.h"

namespace pm {
namespace {

MRESULT dialog_frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

const DlgTemplate* findDialogTemplate(ULONG id) {
  const auto& dialogs = program_resources().dialogs;
  auto it = dialogs.find(id);
  return it == dialogs.end() ? nullptr : &it->second;
}

HWND createDialog(const DlgTemplate& t, HWND hwndParent, HWND hwndOwner, PFNWP proc) {
  // WS_VISIBLE is held back so the dialog stays hidden while WM_INITDLG fills it; WinDlgBox then
  // shows it if the template asked for that.
  HWND dlg = WinCreateWindow(hwndParent, WC_DIALOG, t.title, t.style & ~WS_VISIBLE, t.x, t.y, t.cx, t.cy,
                             hwndOwner, HWND_TOP, t.id, nullptr, nullptr);
  Window* w = window(dlg);
  if (!w) return 0;
  w->isDialog = true;
  for (const DlgItemTemplate& item : t.items) {
    WinCreateWindow(dlg, item.cls, item.text, item.style, item.x, item.y, item.cx, item.cy, dlg, HWND_TOP,
                    item.id, nullptr, nullptr);
    if (item.cls == std::string(WC_BUTTON) && (item.style & BS_DEFAULT)) window(dlg)->defaultButton = item.id;
  }
  // The dialog procedure takes over only once the controls exist.
  window(dlg)->proc = proc;
  return dlg;
}

}  // namespace

void registerDialogClass() { registerControlClass(WC_DIALOG, dialog_frame_proc, nullptr); }

}  // namespace pm

using namespace pm;

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg, PVOID pCreateParams) {
  const DlgTemplate* t = findDialogTemplate(idDlg);
  if (!t || !pfnDlgProc) return DID_ERROR;
  HWND dlg = createDialog(*t, hwndParent, hwndOwner, pfnDlgProc);
  if (!dlg) return DID_ERROR;

  // Remembered so that an owner already disabled, say by an outer dialog, is not enabled when this
  // one ends.
  bool ownerWasEnabled = WinIsWindowEnabled(hwndOwner);
  if (ownerWasEnabled) WinEnableWindow(hwndOwner, FALSE);
  WinSendMsg(dlg, WM_INITDLG, 0, MPFROMP(pCreateParams));
  // The handle is looked up again because the procedure may have dismissed or destroyed the dialog
  // during WM_INITDLG.
  if (Window* w = window(dlg); w && !w->dismissed && (t->style & WS_VISIBLE)) WinShowWindow(dlg, TRUE);
  if (Window* w = window(dlg); w && !w->dismissed) driver().dialogStarted(dlg);

  ULONG result = DID_ERROR;
  QMSG m;
  // The mark is tested before each wait, so a dialog dismissed in WM_INITDLG returns its result
  // without waiting for a message. If the window is destroyed undismissed, the loop ends with
  // DID_ERROR.
  while (Window* w = window(dlg)) {
    if (w->dismissed) {
      result = w->dlgResult;
      break;
    }
    if (!WinGetMsg(0, &m, 0, 0, 0)) {
      // The program is ending: leave the quit for the outer loop.
      WinPostMsg(m.hwnd, WM_QUIT, m.mp1, m.mp2);
      result = DID_CANCEL;
      break;
    }
    WinDispatchMsg(0, &m);
  }
  // Also reached when dialogStarted was skipped, so a driver must accept an end without a start.
  driver().dialogEnded(dlg);
  WinDestroyWindow(dlg);
  if (ownerWasEnabled) WinEnableWindow(hwndOwner, TRUE);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window* w = window(hwndDlg);
  if (!w || !w->isDialog) return FALSE;
  // Only marks and hides the dialog; the loop in WinDlgBox finds the mark once the current message
  // returns, takes the result and destroys the window.
  w->dismissed = true;
  w->dlgResult = usResult;
  WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      // The command's id becomes the result, so a procedure that wants the dialog to stay open
      // must not pass that WM_COMMAND on to here.
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      // Posted as a command, so closing goes through the dialog's own procedure first, which can
      // handle it as a cancel.
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    case WM_INITDLG:
      return FALSE;
    default:
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  return driver().messageBox(window(hwndOwner) ? hwndOwner : 0, pszText, pszCaption, idWindow, flStyle);
}
