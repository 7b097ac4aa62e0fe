#include "shell/std_dialogs.h"

#include "shell/commands.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstring>

PCSZ pszOldFileTitle = "Specify Old File";
PCSZ pszNewFileTitle = "Specify New File";

FONTMETRICS fm{};
char szFamilyname[260] = "";
FONTDLG pfdFontdlg{};
HWND hwndFontDlg = 0;
char fontname[260] = "";

MRESULT file_dialog(Program& program, USHORT command) {
  bool old = command == IDM_OLD;
  pfdFiledlg.pszTitle = old ? pszOldFileTitle : pszNewFileTitle;
  WinFileDlg(HWND_DESKTOP, hwndmain, &pfdFiledlg);
  if (pfdFiledlg.lReturn == static_cast<LONG>(DID_OK)) {
    WinSetWindowText(old ? hwnd_oldef : hwnd_newef, pfdFiledlg.szFullFile);
    char* name = old ? program.names.sz_OldFileName_EF : program.names.sz_NewFileName_EF;
    std::snprintf(name, kFileNameBufferSize, "%.*s", static_cast<int>(strnlen(pfdFiledlg.szFullFile, CCHMAXPATH)),
                  pfdFiledlg.szFullFile);
  }
  return 0;
}

void font_dialog(const Settings& settings) {
  HPS hps = WinGetPS(hwndmain);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  WinReleasePS(hps);

  std::memset(&pfdFontdlg, 0, sizeof pfdFontdlg);
  std::snprintf(szFamilyname, sizeof szFamilyname, "%.*s", static_cast<int>(strnlen(fm.szFamilyname, FACESIZE)),
                fm.szFamilyname);
  pfdFontdlg.cbSize = sizeof pfdFontdlg;
  pfdFontdlg.hpsScreen = WinGetScreenPS(HWND_DESKTOP);
  pfdFontdlg.pszFamilyname = szFamilyname;
  pfdFontdlg.usFamilyBufLen = sizeof szFamilyname;
  pfdFontdlg.fxPointSize = MAKEFIXED(static_cast<SHORT>(fm.sNominalPointSize / 10), 0);
  pfdFontdlg.fl = FNTS_CENTER | FNTS_INITFROMFATTRS;
  pfdFontdlg.sNominalPointSize = fm.sNominalPointSize;
  pfdFontdlg.flType = fm.fsType;
  pfdFontdlg.clrFore = CLR_NEUTRAL;
  pfdFontdlg.clrBack = CLR_BACKGROUND;
  pfdFontdlg.fAttrs.usCodePage = fm.usCodePage;
  pfdFontdlg.usWeight = fm.usWeightClass;
  pfdFontdlg.usWidth = fm.usWidthClass;

  hwndFontDlg = WinFontDlg(HWND_DESKTOP, hwndmain, &pfdFontdlg);
  if (hwndFontDlg && pfdFontdlg.lReturn == static_cast<LONG>(DID_OK)) {
    std::snprintf(fontname, sizeof fontname, "%2.2d.%-s", pfdFontdlg.sNominalPointSize / 10,
                  pfdFontdlg.pszFamilyname);
    WinSetPresParam(settings.do_hex_compare ? hwnd_container : hwnd_lb, PP_FONTNAMESIZE,
                    static_cast<ULONG>(std::strlen(fontname) + 1), fontname);
  }
  WinReleasePS(pfdFontdlg.hpsScreen);
}

void reset_font_dialog_state() {
  fm = FONTMETRICS{};
  szFamilyname[0] = '\0';
  pfdFontdlg = FONTDLG{};
  hwndFontDlg = 0;
  fontname[0] = '\0';
}
