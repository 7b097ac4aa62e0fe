#include "shell/checksum_dialog.h"

#include "run/format.h"
#include "shell/results.h"

namespace {

void set_field(HWND hwnd, ULONG id, std::uint32_t sum) {
  WinSetWindowText(WinWindowFromID(hwnd, id), run::checksum_text(sum).c_str());
}

// An entry field takes 32 characters unless told more; a digest has 64.
void set_digest(HWND hwnd, ULONG id, const std::string& digest) {
  HWND field = WinWindowFromID(hwnd, id);
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(64), 0);
  WinSetWindowText(field, digest.c_str());
}

}  // namespace

MRESULT dlgproc_checksum_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      // The run's outcome comes as the dialog's creation data.
      const auto* shown = static_cast<const RunOutcome*>(PVOIDFROMMP(mp2));
      if (!shown) return 0;
      const RunOutcome& outcome = *shown;
      set_field(hwnd, EF_CHECKSUM_OLD, outcome.old_sum);
      set_field(hwnd, EF_CHECKSUM_NEW, outcome.new_sum);
      set_digest(hwnd, EF_CHECKSUM_OLD_SHA256, outcome.old_sha256);
      set_digest(hwnd, EF_CHECKSUM_NEW_SHA256, outcome.new_sha256);
      WinSetWindowText(WinWindowFromID(hwnd, ST_CHECKSUM_VERDICT),
                       outcome.verdict == engine::Verdict::same ? szFilesIdentical : szFilesDiffer);
      return 0;
    }
    case WM_CLOSE:
    case WM_CONTROL:
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_CHECKSUM_OKAY) WinDismissDlg(hwnd, 0);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
