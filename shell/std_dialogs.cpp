/*
 * Opens the file and font dialogs of the main window and carries an accepted choice to the windows
 * and buffers that use it. The dialog structures live in MainWindow: the file dialog's is used
 * again as it was left, while the font dialog's is cleared and refilled from the main window's
 * current font metrics on each call. A cancelled dialog changes neither the names nor the fonts.
 */
#include "shell/std_dialogs.h"

#include "shell/mainwindow_state.h"
#include "shell/menu_items.h"
#include "shell/program.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstring>

MRESULT file_dialog(Program& program, USHORT command) {
  MainWindow& w = program.window;
  FILEDLG& pfdFiledlg = w.pfdFiledlg;
  // Any command other than IDM_OLD is treated as the new file.
  bool old = command == IDM_OLD;
  pfdFiledlg.pszTitle = old ? pszOldFileTitle : pszNewFileTitle;
  WinFileDlg(HWND_DESKTOP, w.hwndmain, &pfdFiledlg);
  if (pfdFiledlg.lReturn == static_cast<LONG>(DID_OK)) {
    WinSetWindowText(old ? w.hwnd_oldef : w.hwnd_newef, pfdFiledlg.szFullFile);
    char* name = old ? program.names.sz_OldFileName_EF : program.names.sz_NewFileName_EF;
    // The precision stops reading after CCHMAXPATH characters, and snprintf cuts to the name
    // buffer and terminates it.
    std::snprintf(name, kFileNameBufferSize, "%.*s", static_cast<int>(strnlen(pfdFiledlg.szFullFile, CCHMAXPATH)),
                  pfdFiledlg.szFullFile);
  }
  return 0;
}

void font_dialog(MainWindow& w, const Settings& settings) {
  HPS hps = WinGetPS(w.hwndmain);
  GpiQueryFontMetrics(hps, sizeof w.fm, &w.fm);
  WinReleasePS(hps);

  // Members not set below must be zero, not left over from the last use.
  std::memset(&w.pfdFontdlg, 0, sizeof w.pfdFontdlg);
  std::snprintf(w.szFamilyname, sizeof w.szFamilyname, "%.*s", static_cast<int>(strnlen(w.fm.szFamilyname, FACESIZE)),
                w.fm.szFamilyname);
  w.pfdFontdlg.cbSize = sizeof w.pfdFontdlg;
  // This presentation space has to outlive the dialog and is released at the end on either
  // outcome, so no early return may come between.
  w.pfdFontdlg.hpsScreen = WinGetScreenPS(HWND_DESKTOP);
  w.pfdFontdlg.pszFamilyname = w.szFamilyname;
  // The dialog writes the chosen family back into the same buffer, so it needs the size.
  w.pfdFontdlg.usFamilyBufLen = sizeof w.szFamilyname;
  w.pfdFontdlg.fxPointSize = MAKEFIXED(static_cast<SHORT>(w.fm.sNominalPointSize / 10), 0);
  w.pfdFontdlg.fl = FNTS_CENTER | FNTS_INITFROMFATTRS;
  w.pfdFontdlg.sNominalPointSize = w.fm.sNominalPointSize;
  w.pfdFontdlg.flType = w.fm.fsType;
  w.pfdFontdlg.clrFore = CLR_NEUTRAL;
  w.pfdFontdlg.clrBack = CLR_BACKGROUND;
  w.pfdFontdlg.fAttrs.usCodePage = w.fm.usCodePage;
  w.pfdFontdlg.usWeight = w.fm.usWeightClass;
  w.pfdFontdlg.usWidth = w.fm.usWidthClass;

  w.hwndFontDlg = WinFontDlg(HWND_DESKTOP, w.hwndmain, &w.pfdFontdlg);
  if (w.hwndFontDlg && w.pfdFontdlg.lReturn == static_cast<LONG>(DID_OK)) {
    // Sizes are in tenths of a point: 120 with the family Helv gives "12.Helv", the form
    // PP_FONTNAMESIZE takes.
    std::snprintf(w.fontname, sizeof w.fontname, "%2.2d.%-s", w.pfdFontdlg.sNominalPointSize / 10,
                  w.pfdFontdlg.pszFamilyname);
    WinSetPresParam(settings.compare_type == CompareType::hex ? w.hwnd_container : w.hwnd_lb, PP_FONTNAMESIZE,
                    static_cast<ULONG>(std::strlen(w.fontname) + 1), w.fontname);
    // The side-by-side panes show text results too: they take the list's font.
    if (settings.compare_type != CompareType::hex)
      WinSetPresParam(w.hwnd_sbs, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(w.fontname) + 1), w.fontname);
  }
  WinReleasePS(w.pfdFontdlg.hpsScreen);
}
