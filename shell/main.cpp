#include "shell/main.h"

#include "shell/mainwindow_state.h"
#include "shell/menu_items.h"
#include "shell/results.h"
#include "shell/settings.h"
#include "shell/std_dialogs.h"
#include "shell/welcome.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ULONG kMainResources = 300;

constexpr ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                               FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON | FCF_SYSMODAL |
                               FCF_ACCELTABLE;

// A name that does not fit its buffer is refused whole: a cut name would name
// another file. What was refused is added to refused_names.
void take_name(const char* arg, char* buffer, PCSZ which, std::string& refused_names) {
  buffer[0] = '\0';
  if (std::strlen(arg) >= kFileNameBufferSize) {
    refused_names += std::string("The ") + which + " file name given on the command line is longer than " +
                     std::to_string(kFileNameBufferSize - 1) + " characters and was not used.\n";
    return;
  }
  std::strcpy(buffer, arg);
}

}  // namespace

std::string apply_command_line(int argc, char** argv, Program& program) {
  // The first "--" ends the options (the entry has refused any before it):
  // it is not a name.
  std::vector<char*> args(argv, argv + argc);
  for (auto arg = args.begin() + (argc > 0); arg != args.end(); ++arg)
    if (std::strcmp(*arg, "--") == 0) {
      args.erase(arg);
      break;
    }
  argc = static_cast<int>(args.size());
  argv = args.data();
  std::string refused_names;
  FileNames& names = program.names;
  if (argc >= 2)
    take_name(argv[1], names.sz_OldFileName_EF, "old", refused_names);
  else
    names.sz_OldFileName_EF[0] = '\0';
  if (argc >= 3)
    take_name(argv[2], names.sz_NewFileName_EF, "new", refused_names);
  else
    names.sz_NewFileName_EF[0] = '\0';
  if (argc >= 4) {
    Settings& s = program.settings;
    char type = argv[3][0];
    if (type == 'h' || type == 'H') s.compare_type = CompareType::hex;
    if (type == 'c' || type == 'C') s.compare_type = CompareType::checksum;
  }
  return refused_names;
}

// The client is created apart from its frame so that its creation data can
// carry the program's records to WM_CREATE.
void create_main_window(Program& program) {
  ULONG flCreate = flFrameFlags;
  MainWindow& w = program.window;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, nullptr, "Veldrift", 0, 0, kMainResources, nullptr);
  w.hwndCl = WinCreateWindow(frame, szClassName, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                             &program, nullptr);
  w.hwndmain = frame;
  WinSetWindowPos(w.hwndmain, HWND_TOP, 30, 30, 300, 210, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_MAXIMIZE);
}

Program* program_of(HWND frame_or_client) {
  if (WinQueryWindowUShortId(frame_or_client) != FID_CLIENT)
    frame_or_client = WinWindowFromID(frame_or_client, FID_CLIENT);
  return static_cast<Program*>(WinQueryWindowPtr(frame_or_client, QWL_USER));
}
