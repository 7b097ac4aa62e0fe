#include "shell/runcontrol.h"

#include "run/format.h"
#include "shell/checksum_dialog.h"
#include "shell/edits.h"
#include "shell/mainwindow_state.h"
#include "shell/menu_items.h"
#include "shell/patches.h"
#include "shell/program.h"
#include "shell/resultviews.h"
#include "shell/settings.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr ULONG kTextStack = 16384;
constexpr ULONG kHexStack = 4096;
constexpr ULONG kOpenErrorStyle = MB_CANCEL | MB_ICONEXCLAMATION;

// ----------------------------------------------------------------- names

// A name buffer's text as typed, kept before the buffer is upper-cased.
TypedName typed_name(const char* buffer) {
  TypedName name;
  size_t n = strnlen(buffer, kFileNameBufferSize);
  std::memcpy(name.text, buffer, n);
  name.text[n] = '\0';
  return name;
}

// a..z become A..Z; every other byte, 0x80..0xFF included, stays.
void upper_case(char* buffer) {
  for (size_t i = 0; i < kFileNameBufferSize && buffer[i] != '\0'; ++i)
    if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 0x20);
}

// Linux tells names apart by case, so a buffer still holding the upper-cased
// form of the name last given (a second Compare with nothing retyped) opens
// that name.
std::string name_as_given(const char* buffer, TypedName& given) {
  TypedName upper = given;
  upper_case(upper.text);
  if (std::strcmp(upper.text, buffer) != 0) given = typed_name(buffer);
  return given.text;
}

// The request from the name buffers and the flags, taken when the run
// starts. Upper-cases both name buffers, as loading always has.
::run::Request request_of(FileNames& names, const Settings& s, bool line_tables);

// The worker as the window program starts it: a thread of the layer, created
// suspended so that ThreadID (which the worker clears at its end) and its
// priority class are set before run_compare lets it go.
void run_work(ULONG_PTR param) {
  std::unique_ptr<::run::Work> work(reinterpret_cast<::run::Work*>(param));
  (*work)();
}

::run::ThreadStarter layer_threads(CurrentRun& r) {
  return [&r](::run::Work work, ::run::Speed) -> std::function<void()> {
    auto job = std::make_unique<::run::Work>(std::move(work));
    const ULONG stack = r.type() == CompareType::hex ? kHexStack : kTextStack;
    TID tid = 0;
    if (DosCreateThread(&tid, run_work, reinterpret_cast<ULONG_PTR>(job.get()), CREATE_SUSPENDED, stack) != NO_ERROR)
      return {};
    job.release();
    r.ThreadID = tid;
    r.last_worker = tid;
    return [&r] {
      if (r.last_worker) DosWaitThread(&r.last_worker, DCWW_WAIT);
      r.last_worker = 0;
    };
  };
}

// -------------------------------------------------------------- controls

// The controls of a running comparison, in the order they change at its start.
void controls_running(const MainWindow& w) {
  disable_item(w, IDM_STOP, FALSE);
  for (USHORT id : {IDM_OPTIONS, IDM_OLD, IDM_NEW, IDM_REFRESH, IDM_COMPARE, IDM_PRINT}) disable_item(w, id, TRUE);
  WinEnableWindow(w.hwnd_oldef, FALSE);
  WinEnableWindow(w.hwnd_newef, FALSE);
}

// Refresh and Print become available with the end of the first text or hex
// run; a checksum run leaves them as they were.
void controls_idle(const MainWindow& w, const CurrentRun& r) {
  WinEnableWindow(w.hwnd_oldef, TRUE);
  WinEnableWindow(w.hwnd_newef, TRUE);
  const BOOL keep = r.type() == CompareType::checksum && r.refresh_and_print_disabled;
  disable_item(w, IDM_OPTIONS, FALSE);
  disable_item(w, IDM_OLD, FALSE);
  disable_item(w, IDM_NEW, FALSE);
  disable_item(w, IDM_REFRESH, keep);
  disable_item(w, IDM_COMPARE, FALSE);
  disable_item(w, IDM_PRINT, keep);
  disable_item(w, IDM_STOP, TRUE);
}

::run::Request request_of(FileNames& names, const Settings& s, bool line_tables) {
  ::run::Request request;
  request.old_name = name_as_given(names.sz_OldFileName_EF, names.old_given);
  request.new_name = name_as_given(names.sz_NewFileName_EF, names.new_given);
  upper_case(names.sz_OldFileName_EF);
  upper_case(names.sz_NewFileName_EF);
  request.type = s.compare_type;
  request.text.ignore_leading = s.ignore_leading != 0;
  request.text.ignore_trailing = s.ignore_trailing != 0;
  request.text.show_all = s.asciishowalldata != 0;
  request.text.fewest_changes = s.fewest_changes != 0;
  request.text.ignore_blank_lines = s.ignore_blanklines != 0;
  request.text.line_tables = line_tables;
  apply_text_filters(s.text_filters, request.text);
  request.hex.show_all = s.hexshowalldata != 0;
  request.hex.align = s.align_hex != 0;
  return request;
}

// The rows a hex view shows while a run goes on: whole blocks of the refresh
// rate; at its end every row.
size_t hex_rows_to_show(const Results& all, USHORT hexdisp_cnt, bool ended) {
  const CurrentRun& r = all.run;
  const size_t rows = all.hex.size();
  if (ended) return rows;
  const size_t block = hexdisp_cnt ? hexdisp_cnt : 1;
  return r.hex_first_row + (rows - r.hex_first_row) / block * block;
}

// An aligned run's differences replace the last aligned run's, and the hex
// view shows them; a plain hex run brings the hex rows back.
void show_hex_rows_of(Program& program, const ::run::Request& request) {
  Results& all = program.results;
  const HWND container = program.window.hwnd_container;
  if (request.hex.align) {
    all.aligned.clear(request.old_name, request.new_name);
    all.run.session.differences_to(&all.aligned);
    all.aligned.notice().set_teller([&messages = all.run.messages] { messages.results_arrived(); });
  }
  if (all.hex_aligned == request.hex.align) return;
  all.hex_aligned = request.hex.align;
  WinSendMsg(container, CM_SETROWSOURCE,
             all.hex_aligned ? MPFROMP(&program.aligned_rows) : MPFROMP(&program.hex_rows), 0);
  WinSendMsg(container, CM_ROWSCHANGED, MPFROMLONG(1), 0);
}

void show_results(Program& program, bool ended) {
  Results& all = program.results;
  const Settings& s = program.settings;
  const MainWindow& w = program.window;
  all.text.notice().taken();
  all.hex.notice().taken();
  if (all.text.shown() != all.text.size()) {
    all.text.show(all.text.size());
    WinSendMsg(w.hwnd_lb, LM_ROWSCHANGED, 0, 0);
  }
  all.aligned.notice().taken();
  if (all.aligned.take_arrived()) WinSendMsg(w.hwnd_container, CM_ROWSCHANGED, 0, 0);
  const size_t hex_rows = hex_rows_to_show(all, s.hexdisp_cnt, ended);
  if (all.hex.shown() != hex_rows) {
    all.hex.show(hex_rows);
    WinSendMsg(w.hwnd_container, CM_ROWSCHANGED, 0, 0);
  }
  side_by_side_take_results(program);
}

}  // namespace

CurrentRun::CurrentRun(engine::TextResults& text, engine::HexResults& hex)
    : session(text, hex, layer_threads(*this)) {}

void RunMessages::results_arrived() { WinPostMsg(run_.window, UM_RESULTS, 0, 0); }

void RunMessages::run_ended(const RunOutcome& outcome) {
  if (outcome.problem) WinPostMsg(run_.window, outcome.old_file ? UM_OLDFILE_ERROR : UM_NEWFILE_ERROR, 0, 0);
  if (outcome.out_of_memory) WinPostMsg(run_.window, UM_NO_MEMORY, 0, 0);
  run_.ThreadID = 0;
  WinPostMsg(run_.window, run_.type() == CompareType::hex ? UM_HEX_DONE : UM_COMPARE_DONE, 0, 0);
}

TID running_worker(const Results& results) { return results.run.ThreadID; }

// Opens both files (without waiting for a pipe's writer) and starts the
// worker. A file that cannot be opened is told by its error message; a worker
// that cannot be created leaves every control as it was and the files closed.
MRESULT run_compare(Program& program, HWND) {
  ::run::Request request = request_of(program.names, program.settings, program.results.line_tables);
  if (!edits_take_request(program, request)) return 0;
  run_request(program, request);
  return 0;
}

bool run_request(Program& program, const ::run::Request& request) {
  const MainWindow& w = program.window;
  Results& all = program.results;
  CurrentRun& r = all.run;
  r.window = w.hwndmain;
  r.hex_first_row = all.hex.size();
  if (!r.session.open(request)) {
    WinPostMsg(r.window, r.outcome().old_file ? UM_OLDFILE_ERROR : UM_NEWFILE_ERROR, 0, 0);
    status_run_refused(program, ::run::file_problem_text(r.outcome().old_file, r.outcome().problem));
    return false;
  }
  if (r.type() == CompareType::hex) show_hex_rows_of(program, r.session.request());
  const auto speed = program.settings.speed_ch == slow_speed_ch ? ::run::Speed::slow : ::run::Speed::regular;
  if (!r.session.start(speed, r.messages)) {
    status_run_refused(program, "The comparison could not be started");
    WinMessageBox(HWND_DESKTOP, w.hwndmain,
                  "The comparison could not be started: the system has no thread to give it. "
                  "Close other programs and try again.",
                  "Compare Error", 0, MB_OK | MB_ERROR);
    return false;
  }
  r.refresh_and_print_disabled = item_disabled(w, IDM_REFRESH) && item_disabled(w, IDM_PRINT);
  controls_running(w);
  patch_items_enable(program);
  edits_show_state(program);
  // The results take the keyboard: F8 goes to the first change as it arrives.
  WinSetFocus(HWND_DESKTOP, result_view(w, program.settings));
  DosSetPriority(PRTYS_THREAD, program.settings.speed_ch, 0, r.ThreadID);
  status_run_started(program);
  DosResumeThread(r.ThreadID);
  return true;
}

MRESULT run_stop(Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  results.run.session.stop();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_results(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  show_results(program, false);
  status_update(program);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_restore(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  CurrentRun& r = program.results.run;
  r.session.wait();
  show_results(program, true);
  side_by_side_copy_compared(program);
  controls_idle(program.window, r);
  patch_source_of_run(program);
  patch_items_enable(program);
  status_run_ended(program);
  edits_run_ended(program);
  const RunOutcome& outcome = r.outcome();
  if (r.type() == CompareType::hex && r.session.request().hex.align && program.results.aligned.dropped())
    WinMessageBox(HWND_DESKTOP, program.window.hwndmain,
                  ("Only the first " + std::to_string(::run::AlignedResults::kMostKept) +
                   " differences are shown; the status bar counts them all. Batch mode with --align writes "
                   "every difference.")
                      .c_str(),
                  "Compare", 0, MB_OK | MB_INFORMATION);
  if (r.type() == CompareType::checksum && !outcome.trouble() && !outcome.stopped)
    WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_checksum_dlg, 0, DLG_CHECKSUM,
              const_cast<RunOutcome*>(&outcome));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_open_error(const Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const RunOutcome& outcome = results.run.outcome();
  const bool old_file = msg == UM_OLDFILE_ERROR;
  // The designed line says which file could not be opened or read; the line
  // under it names the file as it was given and says why.
  const ::run::Request& request = results.run.session.request();
  std::string text = run::file_problem_text(old_file, outcome.problem);
  text += "\n" + (old_file ? request.old_name : request.new_name) + ": " + outcome.problem.reason();
  WinMessageBox(HWND_DESKTOP, NULLHANDLE, text.c_str(), old_file ? "Old File Error" : "New File Error", 0,
                kOpenErrorStyle);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_no_memory(const MainWindow& w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinMessageBox(HWND_DESKTOP, w.hwndmain, run::kNoMemoryText, "Compare", 0, MB_OK | MB_ICONEXCLAMATION);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void run_clear_text_results(Program& program) {
  program.results.text.clear();
  WinSendMsg(program.window.hwnd_lb, LM_DELETEALL, 0, 0);
  side_by_side_results_emptied(program);
}

void run_shutdown(Results& results) {
  results.run.session.stop();
  results.run.session.wait();
}
