#include "shell/runcontrol.h"

#include "run/format.h"
#include "shell/checksum_dialog.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/resultviews.h"
#include "shell/settings.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"

#include <cstring>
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

// Opens both named files (without waiting for a pipe's writer); false, with
// the error message posted, when one cannot be opened. Upper-cases both name
// buffers, as loading always has.
bool open_files(CurrentRun& r, FileNames& names) {
  r.request.old_name = name_as_given(names.sz_OldFileName_EF, names.old_given);
  r.request.new_name = name_as_given(names.sz_NewFileName_EF, names.new_given);
  upper_case(names.sz_OldFileName_EF);
  upper_case(names.sz_NewFileName_EF);
  if (run::open_files(r.request, r.stop_requested, r.files, r.outcome)) return true;
  WinPostMsg(r.window, r.outcome.old_file ? UM_OLDFILE_ERROR : UM_NEWFILE_ERROR, 0, 0);
  return false;
}

// --------------------------------------------------------------- workers

// Each worker is given the results it fills as its thread's argument.
Results& results_of(ULONG_PTR param) { return *reinterpret_cast<Results*>(param); }

// The worker of every type: the run on the opened files, then, in this order,
// a file's problem, the memory message, ThreadID cleared and the end message
// posted last.
void run_worker(ULONG_PTR param) {
  Results& all = results_of(param);
  CurrentRun& r = all.run;
  engine::HexWriter hex_rows(all.hex);
  const run::Destinations to{&all.text, &hex_rows, &r.checksum_walked};
  r.outcome = run::compare(r.request, r.files, to, r.stop_requested);
  if (r.outcome.problem) WinPostMsg(r.window, r.outcome.old_file ? UM_OLDFILE_ERROR : UM_NEWFILE_ERROR, 0, 0);
  if (r.outcome.out_of_memory) WinPostMsg(r.window, UM_NO_MEMORY, 0, 0);
  r.ThreadID = 0;
  WinPostMsg(r.window, r.request.type == CompareType::hex ? UM_HEX_DONE : UM_COMPARE_DONE, 0, 0);
}

// -------------------------------------------------------------- controls

void join_last_worker(CurrentRun& r) {
  if (!r.last_worker) return;
  DosWaitThread(&r.last_worker, DCWW_WAIT);
  r.last_worker = 0;
}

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
  const BOOL keep = r.request.type == CompareType::checksum && r.refresh_and_print_disabled;
  disable_item(w, IDM_OPTIONS, FALSE);
  disable_item(w, IDM_OLD, FALSE);
  disable_item(w, IDM_NEW, FALSE);
  disable_item(w, IDM_REFRESH, keep);
  disable_item(w, IDM_COMPARE, FALSE);
  disable_item(w, IDM_PRINT, keep);
  disable_item(w, IDM_STOP, TRUE);
}

CompareType chosen_type(const Settings& s) {
  if (s.do_checksum_compare) return CompareType::checksum;
  if (s.do_hex_compare) return CompareType::hex;
  return CompareType::text;
}

// The options of the run, taken from the flags when it starts.
void take_options(CurrentRun& r, const Settings& s, const engine::HexResults& hex, bool line_tables) {
  r.request.type = chosen_type(s);
  r.request.text.ignore_leading = s.ignore_leading != 0;
  r.request.text.ignore_trailing = s.ignore_trailing != 0;
  r.request.text.show_all = s.asciishowalldata != 0;
  r.request.text.fewest_changes = s.fewest_changes != 0;
  r.request.text.ignore_blank_lines = s.ignore_blanklines != 0;
  r.request.text.line_tables = line_tables;
  r.request.hex.show_all = s.hexshowalldata != 0;
  r.hex_first_row = hex.size();
}

APIRET start_worker(Results& all, TID& tid) {
  const ULONG stack = all.run.request.type == CompareType::hex ? kHexStack : kTextStack;
  return DosCreateThread(&tid, run_worker, reinterpret_cast<ULONG_PTR>(&all), CREATE_SUSPENDED, stack);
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
  const size_t hex_rows = hex_rows_to_show(all, s.hexdisp_cnt, ended);
  if (all.hex.shown() != hex_rows) {
    all.hex.show(hex_rows);
    WinSendMsg(w.hwnd_container, CM_ROWSCHANGED, 0, 0);
  }
  side_by_side_take_results(program);
}

}  // namespace

TID running_worker(const Results& results) { return results.run.ThreadID; }

// The worker is created suspended, so that ThreadID (which the worker clears at
// its end) and its priority class are set before it runs. A worker that cannot
// be created leaves every control as it was and the files closed.
MRESULT run_compare(Program& program, HWND) {
  const MainWindow& w = program.window;
  Results& all = program.results;
  CurrentRun& r = all.run;
  join_last_worker(r);
  r.stop_requested = false;
  r.window = w.hwndmain;
  take_options(r, program.settings, all.hex, all.line_tables);
  if (!open_files(r, program.names)) {
    status_run_refused(program, run::file_problem_text(r.outcome.old_file, r.outcome.problem));
    return 0;
  }
  auto tell_results = [window = r.window] { WinPostMsg(window, UM_RESULTS, 0, 0); };
  all.text.notice().set_teller(tell_results);
  all.hex.notice().set_teller(tell_results);
  TID tid = 0;
  if (start_worker(all, tid) != NO_ERROR) {
    r.files.close();
    status_run_refused(program, "The comparison could not be started");
    WinMessageBox(HWND_DESKTOP, w.hwndmain,
                  "The comparison could not be started: the system has no thread to give it. "
                  "Close other programs and try again.",
                  "Compare Error", 0, MB_OK | MB_ERROR);
    return 0;
  }
  r.refresh_and_print_disabled = item_disabled(w, IDM_REFRESH) && item_disabled(w, IDM_PRINT);
  controls_running(w);
  r.ThreadID = tid;
  r.last_worker = tid;
  DosSetPriority(PRTYS_THREAD, program.settings.speed_ch, 0, r.ThreadID);
  status_run_started(program);
  DosResumeThread(tid);
  return 0;
}

MRESULT run_stop(Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  results.run.stop_requested = true;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_results(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  show_results(program, false);
  status_update(program);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_restore(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  CurrentRun& r = program.results.run;
  join_last_worker(r);
  show_results(program, true);
  controls_idle(program.window, r);
  status_run_ended(program);
  if (r.request.type == CompareType::checksum && !r.outcome.trouble() && !r.outcome.stopped)
    WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_checksum_dlg, 0, DLG_CHECKSUM, &r.outcome);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_open_error(const Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const RunOutcome& outcome = results.run.outcome;
  const bool old_file = msg == UM_OLDFILE_ERROR;
  std::string text = run::file_problem_text(old_file, outcome.problem);
  // The designed box says only which file could not be opened; every other
  // problem adds its reason.
  if (outcome.problem.kind != engine::FileProblem::Kind::missing &&
      outcome.problem.kind != engine::FileProblem::Kind::unreadable &&
      outcome.problem.kind != engine::FileProblem::Kind::directory)
    text += ": " + outcome.problem.reason();
  WinMessageBox(HWND_DESKTOP, NULLHANDLE, text.c_str(), old_file ? "Old File Error" : "New File Error", 0,
                kOpenErrorStyle);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_no_memory(const MainWindow& w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinMessageBox(HWND_DESKTOP, w.hwndmain, run::kNoMemoryText, "Compare", 0, MB_OK | MB_ICONEXCLAMATION);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void run_shutdown(Results& results) {
  CurrentRun& r = results.run;
  if (!r.last_worker) return;
  r.stop_requested = true;
  join_last_worker(r);
}
