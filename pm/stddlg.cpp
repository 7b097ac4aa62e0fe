// The standard file and font dialogs: the driver shows them, the layer runs
// the nested loop meanwhile and brings the person's choice back into the
// program's record, bounded by the record's buffers.
#include "pm/stddlg.h"

#include "pm/driver.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Dispatches posted messages until *ended. A WM_QUIT that arrives meanwhile is
// kept for the outer loop.
void runNestedLoop(const std::shared_ptr<bool>& ended) {
  // Should several WM_QUIT messages arrive, the last one is kept.
  bool quit = false;
  QMSG quitMessage{};
  QMSG m;
  // The flag is tested before each message is taken, so whatever is still queued when the dialog
  // ends stays there for the outer loop.
  while (!*ended) {
    if (!WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) {
      // The dialogs' callbacks set the flag first and call wake() second, so a loop that waits
      // here gets to test the flag again.
      pm::driver().wait();
    } else if (m.msg == WM_QUIT) {
      quit = true;
      quitMessage = m;
    } else {
      WinDispatchMsg(0, &m);
    }
  }
  // Posted only after the loop: put back earlier, the message would be fetched again by the next
  // peek, over and over.
  if (quit) WinPostMsg(quitMessage.hwnd, WM_QUIT, quitMessage.mp1, quitMessage.mp2);
}

// The owner takes no input while one of its modal dialogs is up.
class OwnerDisabled {
 public:
  // An owner that is already disabled, or is no window, counts as not enabled, and the destructor
  // then leaves it as it was.
  explicit OwnerDisabled(HWND owner) : owner_(owner), wasEnabled_(WinIsWindowEnabled(owner)) {
    if (wasEnabled_) WinEnableWindow(owner_, FALSE);
  }
  ~OwnerDisabled() {
    if (wasEnabled_) WinEnableWindow(owner_, TRUE);
  }
  // A copy would enable the owner as soon as either object went away.
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  HWND owner_;
  BOOL wasEnabled_;
};

void refuse(HWND owner, const std::string& text, PCSZ title) {
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), title, 0, MB_OK | MB_ERROR);
}

}  // namespace

HWND WinFileDlg(HWND, HWND hwndOwner, FILEDLG* pfild) {
  if (!pfild || pfild->cbSize != sizeof(FILEDLG)) return 0;
  std::string title = pfild->pszTitle ? pfild->pszTitle : "Open";
  // The length is bounded, so a record without a terminator is read for 260 bytes at most.
  std::string start(pfild->szFullFile, strnlen(pfild->szFullFile, CCHMAXPATH));

  // The results are shared with the callback, which holds its own references and so never writes
  // into a finished stack frame.
  auto ended = std::make_shared<bool>(false);
  auto accepted = std::make_shared<bool>(false);
  auto chosen = std::make_shared<std::string>();
  {
    // This scope ends before any refusal is shown, so the owner is enabled again by the time the
    // message box comes up.
    OwnerDisabled disabled(hwndOwner);
    const bool saveAs = (pfild->fl & FDS_SAVEAS_DIALOG) != 0;
    pm::driver().startFileDialog(hwndOwner, title, start, saveAs, [ended, accepted, chosen](bool ok, const std::string& name) {
      *accepted = ok;
      *chosen = name;
      *ended = true;
      pm::driver().wake();
    });
    runNestedLoop(ended);
  }

  pfild->lReturn = DID_CANCEL;
  // The terminator needs a byte too: a name of 259 characters fits, one of 260 is refused.
  if (*accepted && chosen->size() >= CCHMAXPATH) {
    refuse(hwndOwner,
           "The name of the chosen file is longer than " + std::to_string(CCHMAXPATH - 1) +
               " characters, so it cannot be used.",
           title.c_str());
  } else if (*accepted) {
    std::memcpy(pfild->szFullFile, chosen->c_str(), chosen->size() + 1);
    pfild->lReturn = DID_OK;
  }
  // A cancelled dialog returns this as well; only lReturn tells the two apart.
  return HWND_DESKTOP;
}

HWND WinFontDlg(HWND, HWND hwndOwner, FONTDLG* pfntd) {
  if (!pfntd || pfntd->cbSize != sizeof(FONTDLG) || !pfntd->pszFamilyname || pfntd->usFamilyBufLen == 0) return 0;
  pm::FontChoice initial{std::string(pfntd->pszFamilyname, strnlen(pfntd->pszFamilyname, pfntd->usFamilyBufLen)),
                         pfntd->sNominalPointSize};
  // Without a nominal size the fixed-point one is used: 0x000C0000 is 12 points, which gives 120
  // tenths.
  if (initial.nominalPointSize <= 0) initial.nominalPointSize = static_cast<SHORT>((pfntd->fxPointSize >> 16) * 10);

  auto ended = std::make_shared<bool>(false);
  auto accepted = std::make_shared<bool>(false);
  auto chosen = std::make_shared<pm::FontChoice>(initial);
  {
    OwnerDisabled disabled(hwndOwner);
    pm::driver().startFontDialog(hwndOwner, initial, [ended, accepted, chosen](bool ok, const pm::FontChoice& font) {
      *accepted = ok;
      *chosen = font;
      *ended = true;
      pm::driver().wake();
    });
    runNestedLoop(ended);
  }

  // This also stands when a font is accepted with a size of zero or less; the rest of the record
  // is then untouched.
  pfntd->lReturn = DID_CANCEL;
  if (*accepted && chosen->family.size() >= pfntd->usFamilyBufLen) {
    refuse(hwndOwner,
           "The name of the chosen font is longer than " + std::to_string(pfntd->usFamilyBufLen - 1) +
               " characters, so it cannot be used.",
           pfntd->pszTitle ? pfntd->pszTitle : "Font");
  } else if (*accepted && chosen->nominalPointSize > 0) {
    std::memcpy(pfntd->pszFamilyname, chosen->family.c_str(), chosen->family.size() + 1);
    pfntd->sNominalPointSize = chosen->nominalPointSize;
    // Tenths of a point become 16.16: 125 shifted left by 16 is 8192000, and a tenth of that is
    // 819200, or 12.5 points.
    pfntd->fxPointSize = static_cast<FIXED>((static_cast<long long>(chosen->nominalPointSize) << 16) / 10);
    // The face name is cut to its field, while pszFamilyname has the whole name.
    size_t face = std::min(chosen->family.size(), FACESIZE - 1);
    std::memcpy(pfntd->fAttrs.szFacename, chosen->family.data(), face);
    pfntd->fAttrs.szFacename[face] = '\0';
    pfntd->lReturn = DID_OK;
  }
  return HWND_DESKTOP;
}

namespace pm {

void requestFileDialogHelp(HWND hwndOwner) {
  WinSendMsg(hwndOwner, WM_HELP, MPFROMSHORT(DID_HELP_PB), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

}  // namespace pm
