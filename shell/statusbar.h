// The status bar under the results: whether a run goes on, ended or stopped,
// what it found so far, how long it took, and while it goes the share of the
// old file walked. It follows the run on UM_RESULTS and on a timer.
#pragma once

#include "engine/files.h"
#include "engine/resultstore.h"
#include "pm/pm.h"
#include "shell/statusbar_state.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct Program;
namespace run {
enum class CompareType;
}
using CompareType = run::CompareType;

constexpr ULONG ID_STATUS_BAR = 130;
// The timer that keeps the bar current while a run goes on without results.
constexpr ULONG ID_STATUS_TIMER = 1;
constexpr ULONG kStatusPeriodMs = 250;
// The bar's height in window units; the result view stands on it.
constexpr LONG kStatusBarHeight = 20;


// What the bar tells of one run.
struct StatusFacts {
  RunState state = RunState::done;
  CompareType type{};
  std::uint64_t deleted = 0, inserted = 0, equal = 0;
  bool show_all = false;  // equal lines are reported, so counted
  std::uint64_t blank_lines_passed = 0;  // by the forward walk, not reported
  std::uint64_t moved_blocks = 0;        // found by Side by Side once the run ended
  std::uint64_t rows = 0, differing_bytes = 0;
  // Files whose hex rows are read from them and that changed after the run.
  engine::HexResults::Changed files_changed;
  // An aligned hex run's differences and their bytes by kind, in place of rows.
  bool aligned = false;
  std::uint64_t differences = 0, bytes_deleted = 0, bytes_inserted = 0, bytes_changed = 0;
  bool sums_equal = false;
  std::string failure;  // what went wrong, for RunState::failed
  double seconds = 0;
  std::optional<unsigned> percent;  // of the old file walked, while comparing
  std::uint64_t change = 0, changes = 0;  // where a step among the changes stands; 0: none
  // Each file's encoding and line ends, once a text run has read it.
  std::optional<engine::TextForm> old_form, new_form;
  // Changes taken across that are not saved yet, by file.
  bool old_unsaved = false, new_unsaved = false;
};

std::string status_text(const StatusFacts& facts);

// A run was started: counts from here, the timer ticks.
void status_run_started(Program& program);
// A run could not start, for the reason given.
void status_run_refused(Program& program, const std::string& why);
// UM_RESULTS and the timer: the bar shows where the run stands now.
void status_update(Program& program);
// The run's end message: its last figures, the timer stops.
void status_run_ended(Program& program);
// The window became active: a compared file may have changed meanwhile.
void status_files_looked_at(Program& program);
// A step from change to change reached change `change` (from 1) of `changes`.
void status_change_reached(Program& program, std::uint64_t change, std::uint64_t changes);
// Edits were made, undone or saved: the bar tells which files have unsaved edits.
void status_edits_changed(Program& program);
// Refresh emptied the text or the hex results: a bar telling of a run of that
// type, or of a checksum run, is emptied too.
void status_results_cleared(Program& program, CompareType cleared);
