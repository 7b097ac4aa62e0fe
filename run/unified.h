// A finished text run's differences as a unified diff, the form that patch
// and git apply take: "--- OLD" and "+++ NEW" with each file's time, then
// hunks "@@ -a,b +c,d @@" of deleted ("-"), inserted ("+") and context (" ")
// lines, the lines' bytes as they stand in the files.
//
// The changes are what the run found: the lines between two matched pairs
// are deleted and inserted. Matched lines are context, written as the old
// file has them, also where the options let them differ (white space, case,
// a carriage return). Hunks are grouped as GNU diff groups them, and their
// line numbers follow its rules for empty and one-line ranges.
#pragma once

#include "engine/resultstore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace run {

// Lines first .. first + count - 1 of each file (counted from 0) that a
// change deletes and inserts. `reported`: the run reported one of its lines;
// a change it left unreported is one the options ignore, or a blank line
// the look-ahead passed over.
struct LineChange {
  std::uint32_t old_first = 0, old_count = 0;
  std::uint32_t new_first = 0, new_count = 0;
  bool reported = false;
};

struct UnifiedRequest {
  // What follows "--- " and "+++ ": a name, a tab and its time (unified_label).
  std::string old_label, new_label;
  // Lines of context on each side of a change; hunks closer than twice that join.
  std::uint64_t context = 3;
  // A hunk of nothing but unreported changes is left out, as GNU diff leaves
  // out changes its -B and -I ignore. Off, every change is written, so that
  // the patch turns the old file into the new one.
  bool leave_out_unreported = false;
  // When set, only the hunks that hold a change it accepts.
  std::function<bool(const LineChange&)> wanted;
};

enum class UnifiedResult {
  written,     // at least one hunk
  no_changes,  // nothing written: no hunk was left to write
  no_run,      // no text run, or one without its tables of lines
  incomplete,  // the run was stopped, or is still going on
  decoded,     // a file was read as UTF-16: its bytes are not its lines'
  binary,      // a file holds NUL bytes before a line feed
  taken_out,   // blank lines were taken out of the images: their bytes are gone
};

// Why a patch could not be written, in words; empty for written and no_changes.
std::string unified_problem_text(UnifiedResult result);

// "NAME\tTIME": the name as given and its file's time of last change as GNU
// diff writes it, "2026-12-17 15:47:15.123456789 +0000" in the local time
// zone; the time now when the file cannot be looked at (a pipe named "-").
std::string unified_label(const std::string& name);

// Whether run `run` of `results` can be written as a patch: `written` when
// it can, else the reason it cannot (never no_changes).
UnifiedResult unified_possible(const engine::TextResults& results, size_t run);

// Writes run `run` of `results` to `out` in pieces of up to about 64 KiB,
// hunk by hunk: memory stays the same however long the patch grows.
UnifiedResult write_unified(const engine::TextResults& results, size_t run, const UnifiedRequest& request,
                            const std::function<void(std::string_view)>& out);

}  // namespace run
