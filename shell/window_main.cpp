// The window program's main: it owns the program's records, reads the stored
// settings, shows the window until Exit and saves the settings at the end.
// Kept apart from the rest of start-up, which the tests share without the
// stored settings.
#include "shell/main.h"

#include "shell/mainwindow.h"
#include "shell/menu_items.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"
#include "shell/std_dialogs.h"
#include "shell/welcome.h"

#include <cstring>
#include <string>

namespace {

constexpr PCSZ pszFullFile = "*.*";
constexpr USHORT kHelpTable = 800;

void prepare_file_dialog(FILEDLG& pfdFiledlg) {
  std::memset(&pfdFiledlg, 0, sizeof pfdFiledlg);
  pfdFiledlg.cbSize = sizeof pfdFiledlg;
  pfdFiledlg.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  std::strcpy(pfdFiledlg.szFullFile, pszFullFile);
}

// "Program Error", and which help library could not be used and why.
std::string help_load_error(HWND hwndHelp) {
  std::string text = "Program Error";
  pm::Window* instance = pm::window(hwndHelp);
  auto* help = instance ? instance->as<pm::HelpInstanceData>() : nullptr;
  if (help && !help->loadError.empty()) text += "\n" + help->loadError;
  return text;
}

void prepare_help(HELPINIT& helpinit) {
  helpinit = HELPINIT{};
  helpinit.cb = sizeof helpinit;
  helpinit.ulReturnCode = 0;
  helpinit.pszTutorialName = nullptr;
  helpinit.phtHelpTable = PHELPTABLE_FROM_RESOURCE(kHelpTable);
  helpinit.hmodHelpTableModule = 0;
  helpinit.hmodAccelActionBarModule = 0;
  helpinit.idAccelTable = 0;
  helpinit.idActionBar = 0;
  helpinit.pszHelpWindowTitle = "Veldrift";
  helpinit.fShowPanelId = CMIC_HIDE_PANEL_ID;
  helpinit.pszHelpLibraryName = "VELDRIFT.HLP";
}

}  // namespace

int veldrift_main(int argc, char** argv) {
  Program program;
  MainWindow& w = program.window;
  w.hab = WinInitialize(0);
  load_settings(program.settings);
  const std::string refused_names = apply_command_line(argc, argv, program);
  w.hmq = WinCreateMsgQueue(w.hab, 0);
  WinRegisterClass(w.hab, szClassName, winproc_Veldrift_WIN, CS_SIZEREDRAW, sizeof(Program*));
  prepare_file_dialog(w.pfdFiledlg);
  prepare_help(w.helpinit);
  w.hwndHelp = WinCreateHelpInstance(w.hab, &w.helpinit);

  create_main_window(program);

  if (!WinAssociateHelpInstance(w.hwndHelp, w.hwndmain)) {
    ULONG answer = WinMessageBox(HWND_DESKTOP, w.hwndmain, help_load_error(w.hwndHelp).c_str(), "HELP LOAD ERROR",
                                 0, MB_OK | MB_ERROR);
    // The windows outlive the records, which end with this function.
    WinSetWindowPtr(w.hwndCl, QWL_USER, nullptr);
    return static_cast<int>(answer);
  }

  WinSetFocus(HWND_DESKTOP, w.hwndmain);
  if (!refused_names.empty())
    WinMessageBox(HWND_DESKTOP, w.hwndmain, refused_names.c_str(), "Command Line Error", 0, MB_OK | MB_WARNING);
  WinDlgBox(HWND_DESKTOP, w.hwndmain, dlgproc_Welcome_DB, 0, IDD_WELCOME, nullptr);
  if (program.settings.compare_at_start && program.names.sz_OldFileName_EF[0] && program.names.sz_NewFileName_EF[0])
    WinPostMsg(w.hwndCl, WM_COMMAND, MPFROMSHORT(IDM_COMPARE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));

  QMSG qmsg;
  while (WinGetMsg(w.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(w.hab, &qmsg);

  // The settings are saved first and a worker still running is stopped and
  // joined next, before the windows go: a hex worker fills records that the
  // container releases when it is destroyed.
  std::string why;
  if (!save_settings(program.settings, &why)) tell_settings_not_written(w.hwndmain, why);
  run_shutdown(program.results);
  WinDestroyWindow(w.hwndCl);
  WinDestroyMsgQueue(w.hmq);
  WinTerminate(w.hab);
  return 0;
}
