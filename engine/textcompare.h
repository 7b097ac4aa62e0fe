// Text comparison: both images split into lines and walked in step; every
// line the new file lacks is reported deleted, every line the old file lacks
// inserted, and on request every equal pair.
#pragma once

#include "engine/files.h"
#include "engine/lineclasses.h"
#include "engine/resultstore.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// How the look-ahead scans of a run find where they stop. They stop where the
// plain scan (scan_ahead) stops, whichever way they get there.
struct LookAhead {
  // Off: every scan walks line by line, as scan_ahead does.
  bool indexed = true;
  // Lines a scan walks before it asks the index: an equal line is often
  // right there.
  unsigned walk_first = 4;
  // A scan walks when the next blank line is at most this many lines on,
  // and, before its file is indexed, walks this many lines freely: a walk so
  // short costs less than looking up the index.
  unsigned walk_near = 64;
  // Lines that the scans of one file may walk in all beyond their free lines
  // before that file's lines are indexed (engine/lineindex.h); unset:
  // kWalkPerFileLine times the file's lines. Files with few differences, or
  // with blank lines near every difference, are compared without an index.
  std::optional<std::uint64_t> walk_before_index;

  // A scan reads a line's class id alone, eight at a time, so indexing a
  // file costs about as much as walking it 16 times: a file is indexed once
  // its scans have walked it about that often, never more than twice the
  // time of walking alone, and the time of indexing at most, however many
  // differences follow.
  static constexpr std::uint64_t kWalkPerFileLine = 16;
};

struct TextOptions {
  bool ignore_leading = false;
  bool ignore_trailing = false;
  // What else the comparison looks past (see LineMatch): white space, its
  // amount, case, the end mark.
  bool ignore_all_space = false;
  bool ignore_space_change = false;
  bool ignore_case = false;
  bool strip_trailing_cr = false;
  // Regular expressions (POSIX basic, as grep takes them): a change all of
  // whose deleted and inserted lines match one of them or another is not
  // reported, and counts toward no verdict.
  std::vector<std::string> ignore_matching;
  bool show_all = false;  // report equal pairs too
  // Match lines by a shortest edit script instead of the forward walk: for
  // each change its deleted lines, then its inserted lines, in file order.
  bool fewest_changes = false;
  // Blank lines are taken out before the lines are matched, and never
  // reported: the comparison runs as on both files without them, while every
  // report keeps the line's number in its file (blank lines counted). Off, the
  // forward walk passes over a single blank line of either file at each step
  // and its look-ahead stops at a blank line; with fewest_changes a blank line
  // is then a line like any other.
  bool ignore_blank_lines = false;
  // Hand the sink a table of each image's lines (TextSink::lines), for a view
  // that shows the files' lines by their numbers.
  bool line_tables = false;
  LookAhead look_ahead;
  // Off: every line of the new file is hashed and looked up, none takes the
  // class of the old line it follows. Either way every line gets one class.
  bool follow_old_lines = true;
};

// Same: no line was reported deleted or inserted.
enum class Verdict { same, differ };

struct TextOutcome {
  Verdict verdict = Verdict::same;
  bool stopped = false;
  // Blank lines the forward walk passed over where a step began, in both
  // files: they are not reported, so they count toward no verdict.
  std::uint64_t blank_lines_passed = 0;
};

// A line ends at a line feed, or at the end of the file. Its end mark is its
// last byte when that is a carriage return: the spaces before the mark count
// as trailing spaces, the mark itself takes part in the comparison.
//
// Splits both images in place (each line feed that ends a line becomes a
// NUL; with ignore_blank_lines the blank lines are then taken out, the lines
// behind them moving down) and compares them, handing every report to `out` in order; the
// reports point into the images, which the results keep. A stop request ends
// the walk at its next test, with no further report. Throws std::bad_alloc
// when the results cannot be kept.
TextOutcome compare_text(Image& old_image, Image& new_image, const TextOptions& options,
                         const std::atomic<bool>& stop, TextSink& out);

// The line rule of the options.
LineMatch line_match(const TextOptions& options);

// The pieces of the walk, for tests.
// True when every byte of the line's content (the text before its end mark, a
// carriage return at its end) is a space; an empty content included.
bool blankline(const char* s);
// The plain look-ahead scan: from the line at `from`, passes over every line
// that differs from `target` and is not blank, adding 1 to `lineno` for each,
// and stops at a line equal to `target`, at a blank line or where no line is
// left (at or after `end`, the end of the file). Returns where it stopped.
char* scan_ahead(char* from, const char* end, const char* target, std::uint32_t& lineno,
                 const TextOptions& options);

}  // namespace engine
