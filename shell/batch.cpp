/*
 * Compares two files from the command line and ends with an exit status, by driving the program's
 * own main window through a headless window driver. The arguments become options, then settings; a
 * menu command starts the comparison, and messages are pumped until the entry fields are enabled
 * again. Message boxes raised on the way are turned into lines on the error stream and mark the
 * run as trouble, which outweighs its verdict. The result is then read from the program's result
 * store and written out, or printed through the menu. Handlers must be in place before the window
 * is created, and results must be read before shutdown.
 */
#include "shell/batch.h"

#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/menu.h"
#include "print/hexrow.h"
#include "print/print.h"
#include "shell/checksum_dialog.h"
#include "shell/commands.h"
#include "shell/hexview.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The strings in `names` must stay put once batch_main has built its argument vector, which points
// into their buffers.
struct BatchOptions {
  bool print = false;
  bool ignoreLeading = false;
  bool ignoreTrailing = false;
  bool ignoreBlankLines = false;
  bool showAll = false;
  bool minimal = false;
  std::vector<std::string> names;  // old, new and the optional type
};

// Options may stand before, between or after the names. After "--" each argument is a name, so "--
// -x b" gives the names "-x" and "b". "--batch" is not known here and would be refused, so argv
// must come without it.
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
    else if (!optionsEnded && arg == "--ignore-blank-lines")
      options.ignoreBlankLines = true;
    else if (!optionsEnded && arg == "--show-all")
      options.showAll = true;
    else if (!optionsEnded && arg == "--minimal")
      options.minimal = true;
    else if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "-") {
      // A lone "-" does not get here: it is taken as a name.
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

// Switches are only turned on; an option not given leaves its setting as it was. Call this after
// the command line has been applied, because --show-all picks its setting by the kind of
// comparison. For a checksum comparison it changes nothing.
void apply_options(const BatchOptions& options, Settings& s) {
  if (options.ignoreLeading) s.ignore_leading = 1;
  if (options.ignoreTrailing) s.ignore_trailing = 1;
  if (options.ignoreBlankLines) s.ignore_blanklines = 1;
  if (options.minimal) s.fewest_changes = 1;
  if (options.showAll) {
    if (s.do_hex_compare)
      s.hexshowalldata = 1;
    else if (!s.do_checksum_compare)
      s.asciishowalldata = 1;
  }
}

// Trouble the program told of in a box: the run's result does not count.
struct Outcome {
  bool trouble = false;
};

// The message box handler keeps references to the caller's options, outcome and results, so the
// driver has to be reset while these still exist; shut_down does that.
void install_handlers(const BatchOptions& options, Outcome& outcome, const Results& results, std::FILE* err) {
  auto& d = pm::headless::driver();
  d.onMessageBox = [&options, &outcome, &results, err](const pm::headless::MessageBoxRecord& box) {
    outcome.trouble = true;
    bool oldFile = box.title == "Old File Error";
    bool newFile = box.title == "New File Error";
    // Looked up when the box appears, not when the handler is installed: the problem belongs to
    // the run that failed.
    const engine::FileProblem& problem = results.run.outcome.problem;
    if (oldFile || newFile)
      std::fprintf(err, "veldrift: %s: %s: %s\n", file_problem_text(oldFile, problem).c_str(),
                   options.names[oldFile ? 0 : 1].c_str(), problem.reason().c_str());
    else
      std::fprintf(err, "veldrift: %s: %s\n", box.title.c_str(), box.text.c_str());
    return pm::defaultMessageBoxAnswer(box.style);
  };
  d.onDialog = [](HWND dlg) {
    // Posted rather than sent, so that the dialog takes its OK from the message queue instead of
    // inside this callback.
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  };
}

// Chooses a menu item and lets the program work until the run it starts has
// ended: the entry fields come back when the worker's end message is handled.
void choose_and_wait(const MainWindow& w, USHORT id) {
  pm::chooseMenuItem(WinWindowFromID(w.hwndmain, FID_MENU), id);
  const HWND field = w.hwnd_oldef;
  // The limit is 8760 hours, a year, so that a long comparison is not cut short.
  pm::headless::runUntil([field] { return WinIsWindowEnabled(field) != FALSE; }, std::chrono::hours(24 * 365));
}

// Standard output in large blocks: a million reports in a few hundred writes.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) { buffer_.reserve(kBlock); }
  void write(std::string_view text) {
    buffer_.append(text);
    // The buffer may pass kBlock by the length of the last text, since flush writes whatever it
    // holds.
    if (buffer_.size() >= kBlock) flush();
  }
  // A text report and its line end, formatted straight into the buffer.
  void write(const engine::TextReport& report, const char* line) {
    engine::append_text_report(buffer_, report, line);
    buffer_ += '\n';
    if (buffer_.size() >= kBlock) flush();
  }
  bool flush() {
    // A failure is remembered for good, and the buffer is emptied even then, so that it does not
    // keep growing after the output is gone.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
    return !failed_;
  }
  // False when a write failed (a full disk, a closed pipe).
  bool finish() { return flush() && std::fflush(out_) == 0 && !std::ferror(out_) && !failed_; }

 private:
  static constexpr size_t kBlock = 1 << 20;
  std::FILE* out_;
  std::string buffer_;
  bool failed_ = false;
};

// A line as sha256sum writes it: the digest, two spaces, the name; a name
// with a backslash or a line feed is escaped and the line starts with a
// backslash.
std::string sha256_line(const std::string& digest, const std::string& name) {
  std::string escaped;
  for (char c : name) escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
  // Each escape adds one character, so a changed length tells that something was escaped: a\b has
  // 3 characters and becomes a\\b with 4.
  return (escaped.size() != name.size() ? "\\" : "") + digest + "  " + escaped + "\n";
}

bool write_report(std::FILE* out, const BatchOptions& options, const Program& program) {
  const FileNames& names = program.names;
  Output o(out);
  o.write(std::string("Old File: ") + names.sz_OldFileName_EF + "\nNew File: " + names.sz_NewFileName_EF + "\n");
  const Results& all = program.results;
  switch (all.run.type) {
    case CompareType::checksum:
      o.write(checksum_text(all.run.outcome.old_sum) + "\n" + checksum_text(all.run.outcome.new_sum) + "\n");
      // These lines carry the names as the command line gave them, while the two header lines take
      // the program's own copies.
      o.write(sha256_line(all.run.outcome.old_sha256, options.names[0]));
      o.write(sha256_line(all.run.outcome.new_sha256, options.names[1]));
      break;
    case CompareType::hex:
      for (size_t i = 0, n = all.hex.size(); i < n; ++i) o.write(hex_row_lines(all.hex.row(i)));
      break;
    case CompareType::text: {
      // Read in blocks: one look at the store's locks for thousands of reports.
      constexpr size_t kBlock = 4096;
      std::vector<engine::TextReport> reports(kBlock);
      std::vector<const char*> lines(kBlock);
      // With 10000 reports the reads bring 4096, 4096 and 1808. The index moves on by what was
      // really read, and an empty read ends the loop, which would otherwise never finish.
      for (size_t i = 0, n = all.text.size(); i < n;) {
        const size_t got = all.text.report_lines(i, reports.data(), lines.data(), std::min(kBlock, n - i));
        if (got == 0) break;
        for (size_t k = 0; k < got; ++k) o.write(reports[k], lines[k]);
        i += got;
      }
      break;
    }
  }
  return o.finish();
}

// Whatever is not `differ` counts as the same, so trouble has to be ruled out first.
int verdict(const Results& results) {
  return results.run.outcome.verdict == engine::Verdict::differ ? kDifferent : kSame;
}

void shut_down(Program& program) {
  const MainWindow& w = program.window;
  // The run is ended while the window and its queue still exist, as the worker reports its end by
  // a message. The rest goes in the reverse order of creation, and the driver's reset drops the
  // handlers last.
  run_shutdown(program.results);
  WinDestroyWindow(w.hwndmain);
  WinDestroyMsgQueue(w.hmq);
  WinTerminate(w.hab);
  pm::headless::driver().reset();
}

}  // namespace

const char* usage_text() {
  return "Usage: veldrift [OLD [NEW [TYPE]]]\n"
         "       veldrift --batch [--print] [--ignore-leading] [--ignore-trailing]\n"
         "                        [--ignore-blank-lines] [--show-all] [--minimal] OLD NEW [TYPE]\n"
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
         "  --ignore-blank-lines\n"
         "                     compare text as if neither file had blank lines; lines\n"
         "                     keep their numbers in the files\n"
         "  --show-all         report equal lines (text) or every row (hex) too\n"
         "  --minimal          match text lines by the fewest changes (a shortest edit\n"
         "                     script): each change's deleted lines, then its inserted lines\n"
         "\n"
         "Exit status: 0 the files show no difference, 1 they differ, 2 trouble.\n";
}

int batch_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  // A reader that goes away (a closed pipe) shows as a failed write, told
  // and ended with status 2, not as a signal that ends the program unheard.
  std::signal(SIGPIPE, SIG_IGN);
  BatchOptions options;
  std::string problem;
  if (!parse(argc, argv, options, problem)) {
    std::fprintf(err, "veldrift: %s\n\n%s", problem.c_str(), usage_text());
    return kTrouble;
  }

  // The default settings: the stored ones are neither read nor changed.
  Program program;
  MainWindow& w = program.window;
  w.hab = WinInitialize(0);
  std::vector<char*> commandLine{argv[0]};
  for (std::string& name : options.names) commandLine.push_back(name.data());
  const std::string refused = apply_command_line(static_cast<int>(commandLine.size()), commandLine.data(), program);
  if (!refused.empty()) {
    std::fprintf(err, "veldrift: %s", refused.c_str());
    // Only the anchor block exists so far, so shut_down is not needed here.
    WinTerminate(w.hab);
    return kTrouble;
  }
  apply_options(options, program.settings);
  program.results.line_tables = false;

  w.hmq = WinCreateMsgQueue(w.hab, 0);
  // The last argument reserves room in each window of the class for one Program pointer.
  WinRegisterClass(w.hab, szClassName, winproc_Veldrift_WIN, CS_SIZEREDRAW, sizeof(Program*));
  Outcome outcome;
  install_handlers(options, outcome, program.results, err);
  create_main_window(program);

  choose_and_wait(w, IDM_COMPARE);
  // After trouble no report is begun, so nothing of it reaches standard output.
  if (!outcome.trouble) {
    if (options.print) {
      choose_and_wait(w, IDM_PRINT);
    } else if (!write_report(out, options, program)) {
      std::fprintf(err, "veldrift: the report could not be written to standard output: %s\n", std::strerror(errno));
      outcome.trouble = true;
    }
  }
  // Taken before shut_down, which ends the run these results belong to.
  int status = outcome.trouble ? kTrouble : verdict(program.results);
  shut_down(program);
  return status;
}
