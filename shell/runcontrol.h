// Comparison run control: Compare opens both files and starts the worker that
// reads and compares them; Stop asks it to stop; its end message brings the
// controls back. The results go to the result store, which the views show.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "pm/container.h"
#include "pm/pm.h"
#include "run/comparison.h"
#include "run/session.h"

#include <atomic>
#include <memory>
#include <string>

struct MainWindow;
struct Program;

constexpr ULONG UM_NEWFILE_ERROR = WM_USER + 0x001;
constexpr ULONG UM_OLDFILE_ERROR = WM_USER + 0x002;
constexpr ULONG UM_COMPARE_DONE = WM_USER + 0x003;
constexpr ULONG UM_HEX_DONE = WM_USER + 0x006;
// The worker has handed results over to the store (at most a few dozen
// times a second); the view shows them.
constexpr ULONG UM_RESULTS = WM_USER + 0x008;
// The results could not be kept: the run has stopped with what it had.
constexpr ULONG UM_NO_MEMORY = WM_USER + 0x009;

using CompareType = run::CompareType;
using RunOutcome = run::Outcome;

// The run control's ear on the session: the worker's news become the
// program's messages, posted to the main window.
class RunMessages : public ::run::Listener {
 public:
  explicit RunMessages(struct CurrentRun& run) : run_(run) {}
  void results_arrived() override;
  // A file's problem, the memory message, ThreadID cleared, and the end
  // message last.
  void run_ended(const RunOutcome& outcome) override;

 private:
  CurrentRun& run_;
};

// The current run: the session that runs it on a thread of the layer, the
// worker's id while it runs, and what the controls were before it.
struct CurrentRun {
  CurrentRun(engine::TextResults& text, engine::HexResults& hex);

  std::atomic<TID> ThreadID{0};
  TID last_worker = 0;  // kept apart from ThreadID, which the worker clears, to wait for its thread
  HWND window = 0;      // the main window, taken at the start: the worker posts its messages to it
  size_t hex_first_row = 0;  // hex rows shown before this run
  // Refresh and Print as they were before a checksum run, which leaves them so.
  bool refresh_and_print_disabled = false;
  RunMessages messages{*this};
  ::run::Session session;

  CompareType type() const { return session.request().type; }
  const RunOutcome& outcome() const { return session.outcome(); }
};

// The results of every run since the last Refresh, and the run going on.
struct Results {
  engine::TextResults text;
  // The text results laid out side by side: brought up to date while the
  // side-by-side view shows them, and when they are emptied.
  engine::Alignment alignment{text};
  engine::HexResults hex;
  CurrentRun run{text, hex};
  // Text runs keep a table of each file's lines, for a view that shows the
  // files' lines; batch mode has none and goes without.
  bool line_tables = true;
};
// The running worker's thread id; 0 when none runs.
TID running_worker(const Results& results);

// Compare (307): opens both files and starts the worker.
MRESULT run_compare(Program& program, HWND hwnd);
// Stop (310): asks the running worker to stop.
MRESULT run_stop(Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_COMPARE_DONE and UM_HEX_DONE: the last results are shown, the controls
// come back; after a checksum run its dialog shows both sums.
MRESULT run_restore(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_RESULTS: the view shows what has been handed over.
MRESULT run_results(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_OLDFILE_ERROR and UM_NEWFILE_ERROR: the box that says which file and why.
MRESULT run_open_error(const Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_NO_MEMORY: the box that says the run stopped for want of memory.
MRESULT run_no_memory(const MainWindow& window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// At the end of main: stops a worker that still runs and waits for its thread.
void run_shutdown(Results& results);
