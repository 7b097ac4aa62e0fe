/*
 * Composes the status bar's one line of text and keeps it current through a run's life.
 * status_run_started() records where the accumulated counts stand, facts_of() subtracts those
 * marks to get the run's own figures, and status_text() turns them into words for show(). While
 * ThreadID is set, the text is made for a comparing run at the present time; status_run_ended()
 * then keeps the final state and end time, so later events can redraw the finished run without its
 * clock going on.
 */
#include "shell/statusbar.h"

#include "run/format.h"
#include "shell/program.h"

#include <algorithm>
#include <cstdio>

namespace {

// Being a plain pointer, it can be added to a std::string but not to a literal, hence the
// std::string(kDash) where a literal follows.
constexpr const char* kDash = " \u2014 ";

// "1 line", "2 lines": the noun follows the count.
std::string counted(std::uint64_t count, const char* one, const char* many) {
  // Zero takes the plural: "0 lines deleted".
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Below a minute the seconds are rounded to the places shown; from a minute on the fraction is
// dropped. 9.5 gives "9.50 s" and 125.7 gives "2 min 05 s".
std::string elapsed_text(double seconds) {
  char text[32];
  if (seconds < 10)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds < 60)
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  else
    std::snprintf(text, sizeof text, "%llu min %02llu s", static_cast<unsigned long long>(seconds) / 60,
                  static_cast<unsigned long long>(seconds) % 60);
  return text;
}

// An empty answer means there is nothing to tell, and status_text() then leaves out the dash as
// well.
std::string findings(const StatusFacts& f) {
  switch (f.type) {
    case CompareType::text: {
      std::string text = counted(f.deleted, "line deleted", "lines deleted") + ", " + std::to_string(f.inserted) +
                         " inserted";
      // Equal lines are counted only when they are reported, so without show_all the figure would
      // mislead.
      if (f.show_all) text += ", " + std::to_string(f.equal) + " equal";
      if (f.blank_lines_passed)
        text += ", " + counted(f.blank_lines_passed, "blank line passed over", "blank lines passed over");
      if (f.moved_blocks) text += ", " + counted(f.moved_blocks, "block moved", "blocks moved");
      return text;
    }
    case CompareType::hex:
      if (f.aligned)
        return counted(f.differences, "difference", "differences") + ": " +
               counted(f.bytes_deleted, "byte deleted", "bytes deleted") + ", " + std::to_string(f.bytes_inserted) +
               " inserted, " + std::to_string(f.bytes_changed) + " changed";
      return counted(f.rows, "row reported", "rows reported") + ", " +
             counted(f.differing_bytes, "byte differs", "bytes differ");
    case CompareType::checksum:
      // Only a whole file's sum tells anything.
      if (f.state != RunState::done) return {};
      return f.sums_equal ? "checksums equal" : "checksums differ";
  }
  return {};
}

std::string state_text(const StatusFacts& f) {
  switch (f.state) {
    case RunState::comparing:
      // The percentage is absent when the old file's length is not known.
      return f.percent ? "Comparing " + std::to_string(*f.percent) + "%" : "Comparing";
    case RunState::done:
      return "Done";
    case RunState::stopped:
      return "Stopped";
    case RunState::failed:
      return "Failed";
  }
  return {};
}

// "Old: UTF-16LE, CR LF; New: UTF-8, LF", then what of a UTF-16 file could
// not be read as characters.
std::string forms_text(const StatusFacts& f) {
  // Both forms are dereferenced below, so this test has to stay ahead of that; they are empty
  // until a text run has ended with them.
  if (f.type != CompareType::text || !f.old_form || !f.new_form) return {};
  std::string text = "Old: " + run::text_form_text(*f.old_form) + "; New: " + run::text_form_text(*f.new_form);
  for (const bool old_file : {true, false})
    if (const std::string note = run::damaged_text(old_file, old_file ? *f.old_form : *f.new_form); !note.empty())
      text += kDash + note;
  return text;
}

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Picks the counter that a run of this type moves forward; the percentage is worked out from it.
const engine::Progress& walked_by(const Results& all, CompareType type) {
  switch (type) {
    case CompareType::hex:
      return all.hex.progress();
    case CompareType::checksum:
      return all.run.session.checksum_walked();
    case CompareType::text:
      break;
  }
  return all.text.progress();
}

// The facts of the current run as the store and the run have them now.
StatusFacts facts_of(const Program& program, RunState state, std::chrono::steady_clock::time_point now) {
  // `now` comes from the caller: the present while comparing, the stored end time for a finished
  // run.
  const StatusBar& bar = program.status;
  const CurrentRun& r = program.results.run;
  StatusFacts f;
  f.state = state;
  f.type = r.type();
  const engine::TextResults::Counts counts = program.results.text.counts();
  // With 120 deleted lines in the store and 100 at the start, this run has 20. These subtractions
  // are unsigned and would wrap if the store were emptied under a run still shown; for that reason
  // a cleared has_run must keep its figures from being drawn.
  f.deleted = counts.deleted - bar.deleted_before;
  f.inserted = counts.inserted - bar.inserted_before;
  f.equal = counts.equal - bar.equal_before;
  // A copy shown while the edited files are compared again: its lines count.
  if (program.results.alignment.held()) {
    // The totals replace the differences above and need no starting mark, as they count the shown
    // copy alone.
    const engine::Alignment::Totals shown = program.results.alignment.totals();
    f.deleted = shown.deleted;
    f.inserted = shown.inserted;
    f.equal = shown.equal;
  }
  f.show_all = r.session.request().text.show_all;
  f.rows = program.results.hex.size() - bar.rows_before;
  f.differing_bytes = program.results.hex.differing_bytes() - bar.differing_bytes_before;
  f.aligned = r.session.request().hex.align;
  if (f.type == CompareType::hex)
    f.files_changed = f.aligned ? program.results.aligned.changed() : program.results.hex.changed();
  if (f.aligned) {
    // Taken whole, unlike the plain hex figures, which have the marks from the run's start
    // subtracted.
    const engine::AlignedCounts aligned = program.results.aligned.counts();
    f.differences = aligned.differences;
    f.bytes_deleted = aligned.deleted;
    f.bytes_inserted = aligned.inserted;
    f.bytes_changed = aligned.changed;
  }
  // The outcome is the worker's until its end message.
  if (state != RunState::comparing) {
    f.sums_equal = r.outcome().verdict == engine::Verdict::same;
    f.blank_lines_passed = r.outcome().blank_lines_passed;
    // The last run's index is runs - 1, so zero runs must be excluded first or the index would
    // wrap.
    const size_t runs = program.results.text.runs();
    if (f.type == CompareType::text && runs > 0) f.moved_blocks = program.results.alignment.moved_blocks(runs - 1);
    f.old_form = r.outcome().old_form;
    f.new_form = r.outcome().new_form;
  }
  f.seconds = seconds_between(bar.started, now);
  // A zero length also has to be kept out of the division. 512 bytes walked of 2048 give 51200 /
  // 2048 = 25; the division rounds down, and the limit of 100 holds even if the walk goes past the
  // length noted at the start.
  if (state == RunState::comparing && bar.old_length) {
    const engine::Progress& progress = walked_by(program.results, r.type());
    f.percent = static_cast<unsigned>(std::min<std::uint64_t>(100, progress.walked() * 100 / bar.old_length));
  }
  f.change = bar.change;
  f.changes = bar.changes;
  f.old_unsaved = program.edits.unsaved(false);
  f.new_unsaved = program.edits.unsaved(true);
  // Lack of memory is named ahead of any file problem.
  if (state == RunState::failed)
    f.failure = r.outcome().out_of_memory ? "Not enough memory to keep the results"
                                        : run::file_problem_text(r.outcome().old_file, r.outcome().problem);
  return f;
}

void show(const Program& program, const std::string& text) {
  WinSetWindowText(program.window.hwnd_status, text.c_str());
}

// Brings its own leading dash, so callers can append it without a test; with nothing unsaved it
// adds nothing.
std::string unsaved_text(const StatusFacts& f) {
  if (!f.old_unsaved && !f.new_unsaved) return {};
  return std::string(kDash) + "Unsaved edits in " +
         (f.old_unsaved && f.new_unsaved ? "both files" : f.old_unsaved ? "the old file" : "the new file");
}

}  // namespace

// Joins the parts in a fixed order, each after a dash: state, findings, encodings, changed files,
// time, position among the changes, unsaved edits.
std::string status_text(const StatusFacts& f) {
  std::string text = state_text(f);
  // A failed run tells only its reason and any unsaved edits; type, counts and time are not looked
  // at.
  if (f.state == RunState::failed) {
    text += kDash + f.failure;
    return text + unsaved_text(f);
  }
  if (const std::string found = findings(f); !found.empty()) text += kDash + found;
  if (const std::string forms = forms_text(f); !forms.empty()) text += kDash + forms;
  const std::string changed = f.type == CompareType::hex ? run::changed_files_text(f.files_changed) : "";
  if (!changed.empty())
    text += std::string(kDash) + "Rows not shown: " + changed + " changed after the comparison";
  text += kDash + elapsed_text(f.seconds);
  if (f.change) text += std::string(kDash) + "Change " + std::to_string(f.change) + " of " + std::to_string(f.changes);
  return text + unsaved_text(f);
}

void status_run_started(Program& program) {
  StatusBar& bar = program.status;
  const Results& all = program.results;
  // The marks must be read before the new run adds to the results, or its first lines would be
  // missing from its figures.
  const engine::TextResults::Counts counts = all.text.counts();
  bar.has_run = true;
  bar.started = std::chrono::steady_clock::now();
  bar.deleted_before = counts.deleted;
  bar.inserted_before = counts.inserted;
  bar.equal_before = counts.equal;
  bar.rows_before = all.hex.size();
  bar.differing_bytes_before = all.hex.differing_bytes();
  bar.old_length = all.run.session.old_length();
  bar.change = bar.changes = 0;
  // The counters of all three types go back to 0; otherwise the percentage would begin where an
  // earlier run left off.
  program.results.text.progress().walked(0);
  program.results.hex.progress().walked(0);
  program.results.run.session.checksum_walked().walked(0);
  WinStartTimer(program.window.hab, bar.client, ID_STATUS_TIMER, kStatusPeriodMs);
  // Shows nothing unless ThreadID is already set; in that case the first timer tick brings the
  // text.
  status_update(program);
}

void status_run_refused(Program& program, const std::string& why) {
  StatusBar& bar = program.status;
  bar.has_run = true;
  // Built from defaults, not by facts_of(), because there is no run to read. The type may stay
  // unset, as the failed branch of status_text() does not use it.
  StatusFacts f;
  f.state = RunState::failed;
  f.failure = why;
  show(program, status_text(f));
}

// A timer message still queued when the run ends finds ThreadID zero and so cannot put "Comparing"
// back over the final text.
void status_update(Program& program) {
  if (!program.results.run.ThreadID) return;  // the end message brings the last figures
  show(program, status_text(facts_of(program, RunState::comparing, std::chrono::steady_clock::now())));
}

void status_run_ended(Program& program) {
  StatusBar& bar = program.status;
  const CurrentRun& r = program.results.run;
  WinStopTimer(program.window.hab, bar.client, ID_STATUS_TIMER);
  bar.ended = std::chrono::steady_clock::now();
  // A stop that came while a file was still being read ends the run before
  // the comparison could tell it was stopped.
  const bool stopped = r.outcome().stopped || r.session.stop_requested();
  // Trouble outranks a stop: a run that was stopped and also failed is shown as failed.
  const RunState state = r.outcome().trouble() ? RunState::failed : stopped ? RunState::stopped : RunState::done;
  bar.ended_state = state;
  show(program, status_text(facts_of(program, state, bar.ended)));
}

// Only a finished hex run is redrawn: facts_of() asks again which files have changed, while the
// stored end time keeps the elapsed figure as it was.
void status_files_looked_at(Program& program) {
  const StatusBar& bar = program.status;
  if (bar.has_run && !program.results.run.ThreadID && program.results.run.type() == CompareType::hex)
    show(program, status_text(facts_of(program, bar.ended_state, bar.ended)));
}

void status_change_reached(Program& program, std::uint64_t change, std::uint64_t changes) {
  StatusBar& bar = program.status;
  // Stored before any drawing, since facts_of() reads the position from the bar. If there has been
  // no run yet, it is kept but not shown.
  bar.change = change;
  bar.changes = changes;
  if (program.results.run.ThreadID)
    status_update(program);
  else if (bar.has_run)
    show(program, status_text(facts_of(program, bar.ended_state, bar.ended)));
}

// Nothing is stored here, because facts_of() asks program.edits afresh each time.
void status_edits_changed(Program& program) {
  const StatusBar& bar = program.status;
  if (program.results.run.ThreadID)
    status_update(program);
  else if (bar.has_run)
    show(program, status_text(facts_of(program, bar.ended_state, bar.ended)));
}

void status_results_cleared(Program& program, CompareType cleared) {
  StatusBar& bar = program.status;
  // A run under way keeps its text, which the timer would soon write again anyway.
  if (!bar.has_run || program.results.run.ThreadID) return;
  const CompareType shown = program.results.run.type();
  // A checksum run's figures live in no view: any Refresh clears them.
  if (shown != cleared && shown != CompareType::checksum) return;
  // With has_run false, later steps and edits cannot bring the old figures back.
  bar.has_run = false;
  bar.change = bar.changes = 0;
  show(program, "");
}
