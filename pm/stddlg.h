// The standard file and font dialogs. Both are modal: they run a nested loop
// that keeps dispatching posted messages while the driver shows the dialog.
#pragma once

#include "pm/gpi.h"
#include "pm/pm.h"

constexpr size_t CCHMAXPATH = 260;

// Identifier of the file dialog's help button.
constexpr USHORT DID_HELP_PB = 267;

constexpr ULONG FDS_CENTER = 0x00000001;
constexpr ULONG FDS_HELPBUTTON = 0x00000004;
constexpr ULONG FDS_APPLYBUTTON = 0x00000008;
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
constexpr ULONG FDS_MULTIPLESEL = 0x00000400;

// The file dialog's record: what the caller asks for and what comes back.
struct FILEDLG {
  ULONG cbSize;
  ULONG fl;  // FDS_*
  ULONG ulUser;
  LONG lReturn;  // DID_OK when a file was accepted
  LONG lSRC;
  PCSZ pszTitle;
  PCSZ pszOKButton;
  PFNWP pfnDlgProc;
  PCSZ pszIType;
  PSZ* papszITypeList;
  PCSZ pszIDrive;
  PSZ* papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];  // in: the initial name or pattern; out: the file chosen
  PSZ* papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
};
using PFILEDLG = FILEDLG*;

// Shows the file dialog (single selection; the record's type and drive lists
// and custom procedure are not offered); nonzero when it was shown, with
// pfild->lReturn and, for DID_OK, pfild->szFullFile set. A name that does not
// fit szFullFile is refused: the person is told, and the dialog ends as
// cancelled.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild);

using FIXED = LONG;  // 16.16 fixed point
constexpr FIXED MAKEFIXED(SHORT integer, USHORT fraction) {
  return static_cast<FIXED>((static_cast<ULONG>(static_cast<USHORT>(integer)) << 16) | fraction);
}

constexpr ULONG FNTS_CENTER = 0x00000001;
constexpr ULONG FNTS_HELPBUTTON = 0x00000002;
constexpr ULONG FNTS_INITFROMFATTRS = 0x00000080;

constexpr LONG CLR_NEUTRAL = 7;

struct FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  LONG lMatch;
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
};

struct FONTDLG {
  ULONG cbSize;
  HPS hpsScreen;
  HPS hpsPrinter;
  PSZ pszTitle;
  PSZ pszPreview;
  PSZ pszPtSizeList;
  PFNWP pfnDlgProc;
  PSZ pszFamilyname;  // usFamilyBufLen bytes: the starting family in, the chosen one out
  FIXED fxPointSize;
  ULONG fl;
  ULONG flFlags;
  ULONG flType;
  ULONG flTypeMask;
  ULONG flStyle;
  ULONG flStyleMask;
  LONG clrFore;
  LONG clrBack;
  ULONG ulUser;
  LONG lReturn;  // DID_OK or DID_CANCEL
  LONG lSRC;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lExternalLeading;
  HMODULE hMod;
  FATTRS fAttrs;
  SHORT sNominalPointSize;  // tenths of a point
  USHORT usWeight;
  USHORT usWidth;
  SHORT x;
  SHORT y;
  USHORT usDlgId;
  USHORT usFamilyBufLen;
  USHORT usReserved;
};

// Shows the font dialog; 0 when it cannot be shown (no family buffer), else
// nonzero with pfntd->lReturn and, for DID_OK, the chosen family, point size
// and attributes set. A family name that does not fit the buffer is refused:
// the person is told, and the dialog ends as cancelled.
HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, FONTDLG* pfntd);

namespace pm {
// A person asked for help inside a file dialog: the owner gets WM_HELP with
// the help button's identifier (267), as the dialog's help button sends it.
void requestFileDialogHelp(HWND hwndOwner);
}  // namespace pm
