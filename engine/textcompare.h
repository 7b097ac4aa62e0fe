// Text comparison: the worker that splits both images into lines, walks them
// in step and reports deleted, inserted and (on request) equal lines to the
// text result list box.
#pragma once

#include "pm/pm.h"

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

// The look-ahead scan: from the line at `from`, passes over every line that
// differs from `target` and is not blank, adding 1 to `lineno` for each, and
// stops at a line equal to `target`, at a blank line or where no line is left
// (at or after `end`). Returns where it stopped.
char* scan_ahead(char* from, const char* end, const char* target, ULONG& lineno);
