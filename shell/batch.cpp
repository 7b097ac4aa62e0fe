#include "shell/batch.h"

#include "engine/checksum.h"
#include "engine/hexcompare.h"
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/menu.h"
#include "print/hexrow.h"
#include "print/print.h"
#include "shell/commands.h"
#include "shell/hexview.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

struct BatchOptions {
  bool print = false;
  bool ignoreLeading = false;
  bool ignoreTrailing = false;
  bool showAll = false;
  std::vector<std::string> names;  // old, new and the optional type
};

bool parse(int argc, char** argv, BatchOptions& options, std::string& problem) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!optionsEnded && arg == "--")
      optionsEnded = true;
    else if (!optionsEnded && arg == "--print")
      options.print = true;
    else if (!optionsEnded && arg == "--ignore-leading")
      options.ignoreLeading = true;
    else if (!optionsEnded && arg == "--ignore-trailing")
      options.ignoreTrailing = true;
    else if (!optionsEnded && arg == "--show-all")
      options.showAll = true;
    else if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "-") {
      problem = "unknown option " + arg;
      return false;
    } else
      options.names.push_back(arg);
  }
  if (options.names.size() < 2 || options.names.size() > 3) {
    problem = "give an old and a new file name, and optionally a type";
    return false;
  }
  return true;
}

void apply_options(const BatchOptions& options) {
  if (options.ignoreLeading) ignore_leading = 1;
  if (options.ignoreTrailing) ignore_trailing = 1;
  if (options.showAll) {
    if (do_hex_compare)
      hexshowalldata = 1;
    else if (!do_checksum_compare)
      asciishowalldata = 1;
  }
}

// What the comparison showed, gathered from the windows as a person would read them.
struct Outcome {
  bool trouble = false;
  std::string oldChecksum, newChecksum;
};

void install_handlers(const BatchOptions& options, Outcome& outcome, std::FILE* err) {
  auto& d = pm::headless::driver();
  d.onMessageBox = [&options, &outcome, err](const pm::headless::MessageBoxRecord& box) {
    outcome.trouble = true;
    bool oldFile = box.title == "Old File Error";
    bool newFile = box.title == "New File Error";
    if (oldFile || newFile)
      std::fprintf(err, "veldrift: %s: %s: %s\n", box.text.c_str(), options.names[oldFile ? 0 : 1].c_str(),
                   loadfile_error_reason());
    else
      std::fprintf(err, "veldrift: %s: %s\n", box.title.c_str(), box.text.c_str());
    return pm::defaultMessageBoxAnswer(box.style);
  };
  d.onDialog = [&outcome](HWND dlg) {
    if (WinQueryWindowUShortId(dlg) == DLG_CHECKSUM) {
      char text[32];
      WinQueryWindowText(WinWindowFromID(dlg, EF_CHECKSUM_OLD), sizeof text, text);
      outcome.oldChecksum = text;
      WinQueryWindowText(WinWindowFromID(dlg, EF_CHECKSUM_NEW), sizeof text, text);
      outcome.newChecksum = text;
    }
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  };
}

// Chooses a menu item and lets the program work until the run it starts has
// ended: the entry fields come back when the worker's end message is handled.
void choose_and_wait(USHORT id) {
  pm::chooseMenuItem(WinWindowFromID(hwndmain, FID_MENU), id);
  pm::headless::runUntil([] { return WinIsWindowEnabled(hwnd_oldef) != FALSE; }, std::chrono::hours(24 * 365));
}

const std::vector<std::string>& list_items() {
  static const std::vector<std::string> none;
  pm::Window* lb = pm::window(hwnd_lb);
  auto* data = lb ? lb->as<pm::ListBoxData>() : nullptr;
  return data ? data->items : none;
}

bool is_filled(const HEXRECORD* r) { return r && r->pszOffset && r->pszOldHex && r->pszNewHex; }

template <typename Visit>
void for_each_hex_row(Visit visit) {
  for (const HEXBLOCK* block = ptrprecordFirst; block; block = block->pNext)
    for (const HEXRECORD* r = block->pFirstRecord; is_filled(r);
         r = reinterpret_cast<const HEXRECORD*>(r->core.preccNextRecord))
      visit(*r);
}

bool text_differs() {
  for (const std::string& item : list_items())
    if (item.starts_with("Del(#") || item.starts_with("Ins(#")) return true;
  return false;
}

bool hex_differs() {
  bool differs = false;
  for_each_hex_row([&differs](const HEXRECORD& r) {
    auto text = [](const char* s) { return s ? s : ""; };
    if (std::strcmp(r.pszOldHex, r.pszNewHex) != 0 || std::strcmp(text(r.pszOldData), text(r.pszNewData)) != 0)
      differs = true;
  });
  return differs;
}

void write_report(std::FILE* out, const Outcome& outcome) {
  std::fprintf(out, "Old File: %s\nNew File: %s\n", sz_OldFileName_EF, sz_NewFileName_EF);
  if (do_checksum_compare) {
    std::fprintf(out, "%s\n%s\n", outcome.oldChecksum.c_str(), outcome.newChecksum.c_str());
  } else if (do_hex_compare) {
    for_each_hex_row([out](const HEXRECORD& r) { std::fputs(hex_row_lines(r).c_str(), out); });
  } else {
    for (const std::string& item : list_items()) {
      std::fwrite(item.data(), 1, item.size(), out);
      std::fputc('\n', out);
    }
  }
  std::fflush(out);
}

int verdict(const Outcome& outcome) {
  if (do_checksum_compare) return outcome.oldChecksum == outcome.newChecksum ? kSame : kDifferent;
  if (do_hex_compare) return hex_differs() ? kDifferent : kSame;
  return text_differs() ? kDifferent : kSame;
}

void shut_down() {
  run_shutdown();
  WinDestroyWindow(hwndmain);
  WinDestroyMsgQueue(hmq);
  reset_hex();
  release_images();
  WinTerminate(hab);
  pm::headless::driver().reset();
}

}  // namespace

const char* usage_text() {
  return "Usage: veldrift [OLD [NEW [TYPE]]]\n"
         "       veldrift --batch [--print] [--ignore-leading] [--ignore-trailing] [--show-all] OLD NEW [TYPE]\n"
         "       veldrift --help | --version\n"
         "\n"
         "Compares two files as text (the default), as hex rows of 16 bytes, or by a\n"
         "checksum of each. TYPE: a word starting with h selects hex, one starting with c\n"
         "checksum.\n"
         "\n"
         "Without --batch the program opens its window on the desktop.\n"
         "With --batch it compares without a window, starting from the default settings\n"
         "(the stored ones are neither read nor changed), and writes the result to\n"
         "standard output, or with --print prints it as File > Print does.\n"
         "  --ignore-leading   ignore leading spaces of lines (text)\n"
         "  --ignore-trailing  ignore trailing spaces of lines (text)\n"
         "  --show-all         report equal lines (text) or every row (hex) too\n"
         "\n"
         "Exit status: 0 the files show no difference, 1 they differ, 2 trouble.\n";
}

int batch_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  BatchOptions options;
  std::string problem;
  if (!parse(argc, argv, options, problem)) {
    std::fprintf(err, "veldrift: %s\n\n%s", problem.c_str(), usage_text());
    return kTrouble;
  }

  reset_settings();
  reset_shell_state();
  hab = WinInitialize(0);
  std::vector<char*> commandLine{argv[0]};
  for (std::string& name : options.names) commandLine.push_back(name.data());
  const std::string& refused = apply_command_line(static_cast<int>(commandLine.size()), commandLine.data());
  if (!refused.empty()) {
    std::fprintf(err, "veldrift: %s", refused.c_str());
    WinTerminate(hab);
    return kTrouble;
  }
  apply_options(options);

  hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, szClassName, winproc_Veldrift_WIN, CS_SIZEREDRAW, 0);
  Outcome outcome;
  install_handlers(options, outcome, err);
  create_main_window();

  choose_and_wait(IDM_COMPARE);
  if (!outcome.trouble) {
    if (options.print)
      choose_and_wait(IDM_PRINT);
    else
      write_report(out, outcome);
  }
  int status = outcome.trouble ? kTrouble : verdict(outcome);
  shut_down();
  return status;
}
