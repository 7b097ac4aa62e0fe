// Text comparison: the worker that splits both images into lines, walks them
// in step and reports deleted, inserted and (on request) equal lines to the
// text result list box.
#pragma once

#include "pm/pm.h"

#include <cstdint>
#include <optional>
#include <string>

// Last byte of each file (image start + length - 1); for an empty file the
// image's first byte, so that no position of it has a line.
extern char* oldend;
extern char* newend;
// Number of the current line of each file, counted from 0.
extern ULONG oldline;
extern ULONG newline;
// The look-aheads: where each stopped and the number of the line there.
extern char* old2nd;
extern ULONG oldline2;
extern char* new2nd;
extern ULONG newline2;
// The report being handed to the list box (copied by the post).
extern std::string linemsg;

// The worker's thread body: compares the images that loadfile made, posts the
// reports to hwnd_lb, releases both images, sets ThreadID to 0 and posts
// UM_COMPARE_DONE to hwndmain.
void compare(ULONG);

// 0 when the two line texts count as equal under ignore_leading and
// ignore_trailing, nonzero otherwise.
int comp_w_o_spaces(const char* a, const char* b);
// 1 when every byte of the text but its last is a space (an empty text and
// one of a single byte included), else 0.
int blankline(const char* s);
// Report the current pair as equal (only with asciishowalldata), the current
// old line as deleted or the current new line as inserted; the last two
// advance past the reported line.
void thesame();
void olddelete();
void newinsert();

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
  // Bytes that the scans of one file may walk in all beyond their free lines
  // before that file's lines are indexed (engine/lineindex.h); unset:
  // kWalkPerFileByte times the file's length. Files with few differences, or
  // with blank lines near every difference, are compared without an index.
  std::optional<std::uint64_t> walk_before_index;

  // Indexing a file costs about as much as walking it 8 to 10 times, so a
  // file is indexed once its scans have walked it about that often: never
  // more than twice the time of walking alone, and the time of indexing at
  // most, however many differences follow.
  static constexpr std::uint64_t kWalkPerFileByte = 8;
};

// The comparison of the worker without its end: splits both images, walks
// them and posts the reports to hwnd_lb, on the calling thread. The images
// stay (split, the reported lines' last bytes made spaces) and nothing else is
// posted.
void compare_lines(const LookAhead& look_ahead = {});

// The plain look-ahead scan: from the line at `from`, passes over every line that
// differs from `target` and is not blank, adding 1 to `lineno` for each, and
// stops at a line equal to `target`, at a blank line or where no line is left
// (at or after `end`). Returns where it stopped.
char* scan_ahead(char* from, const char* end, const char* target, ULONG& lineno);
