// The results of every run since the last Refresh and the run going on: the
// stores, the session that fills them, and the messages its worker posts.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "pm/pm.h"
#include "run/alignedresults.h"
#include "run/comparison.h"
#include "run/queries.h"
#include "run/session.h"
#include "shell/patches.h"

#include <atomic>
#include <cstddef>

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
  // Where the changes of the text list start: brought up to date when a step
  // from change to change asks.
  ::run::TextChanges text_changes;
  engine::HexResults hex;
  CurrentRun run{text, hex};
  // The last aligned hex run's differences, and whether the hex view shows
  // them (else the hex rows).
  run::AlignedResults aligned;
  bool hex_aligned = false;
  // Text runs keep a table of each file's lines, for a view that shows the
  // files' lines; a reader that shows none may go without.
  bool line_tables = true;
  // The last text run's names and options, for its patch.
  PatchSource patch_source;
};
