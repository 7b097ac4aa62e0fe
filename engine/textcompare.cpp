// Text comparison: one forward pass over both files, line by line, with a
// look-ahead at each difference as far as the next blank line.
#include "engine/textcompare.h"

#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

char* oldend = nullptr;
char* newend = nullptr;
ULONG oldline = 0;
ULONG newline = 0;
char* old2nd = nullptr;
ULONG oldline2 = 0;
char* new2nd = nullptr;
ULONG newline2 = 0;
std::string linemsg;

namespace {

// The position of a file's last byte. An empty file has none; its end is put
// at the image's first byte, before which no position lies.
char* last_byte(char* start, std::uint64_t length) { return length ? start + (length - 1) : start; }

// A position has a line while it lies before the file's last byte.
bool has_line(const char* position, const char* end) { return position < end; }

// Turns each line feed into a NUL, from the image's first byte on, until the
// file's last byte is reached or a NUL byte comes before the next line feed.
void split(char* start, std::uint64_t length) {
  char* const end = last_byte(start, length);
  char* const image_end = start + length + 1;
  char* position = start;
  do {
    auto* feed = static_cast<char*>(std::memchr(position, '\n', static_cast<size_t>(image_end - position)));
    if (!feed || std::memchr(position, '\0', static_cast<size_t>(feed - position))) return;
    *feed = '\0';
    position = feed + 1;
  } while (position < end);
}

// Hands linemsg, followed by the line's text with its last byte made a space
// (in the image), to the list box, and gives up the time slice. Returns the
// text's length.
size_t post_report(char* text) {
  size_t length = std::strlen(text);
  if (length) text[length - 1] = ' ';
  linemsg.append(text, length);
  WinPostMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(linemsg.c_str()));
  DosSleep(0);
  return length;
}

void start_report(const char* format, ULONG number) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, format, number);
  linemsg.assign(prefix);
}

// A line's text and its length, taken once and used for the blank test, the
// comparison and the advance past it.
struct Line {
  const char* text;
  size_t length;
};

Line line_at(const char* position) { return {position, std::strlen(position)}; }

bool blank(const Line& line) {
  if (line.length <= 1) return true;
  for (size_t i = 0; i + 1 < line.length; ++i)
    if (line.text[i] != ' ') return false;
  return true;
}

// Equal under the space options: leading spaces passed over, trailing spaces
// left out, the rest the same bytes.
bool same(const char* a, size_t a_length, const char* b, size_t b_length) {
  if (ignore_leading) {
    while (a_length && *a == ' ') ++a, --a_length;
    while (b_length && *b == ' ') ++b, --b_length;
  }
  if (ignore_trailing) {
    while (a_length && a[a_length - 1] == ' ') --a_length;
    while (b_length && b[b_length - 1] == ' ') --b_length;
  }
  return a_length == b_length && std::memcmp(a, b, a_length) == 0;
}

bool same(const Line& a, const Line& b) { return same(a.text, a.length, b.text, b.length); }

// The look-ahead on lines whose lengths are known; see scan_ahead.
char* scan_from(char* from, const char* end, const Line& target, ULONG& lineno) {
  while (has_line(from, end)) {
    Line line = line_at(from);
    if (same(line, target) || blank(line)) break;
    from += line.length + 1;
    ++lineno;
  }
  return from;
}

void main_loop() {
  while (has_line(olddata, oldend) && has_line(newdata, newend) && !stop_requested) {
    Line old_line = line_at(olddata);
    Line new_line = line_at(newdata);
    if (blank(old_line)) {
      olddata += old_line.length + 1;
      ++oldline;
    }
    if (blank(new_line)) {
      newdata += new_line.length + 1;
      ++newline;
    }
    // A position that has no line may lie behind the image: not to be read.
    if (!has_line(olddata, oldend) || !has_line(newdata, newend)) break;
    if (olddata != old_line.text) old_line = line_at(olddata);
    if (newdata != new_line.text) new_line = line_at(newdata);

    if (same(old_line, new_line)) {
      thesame();
      olddata += old_line.length + 1;
      ++oldline;
      newdata += new_line.length + 1;
      ++newline;
      continue;
    }

    oldline2 = oldline;
    old2nd = scan_from(olddata, oldend, new_line, oldline2);
    if (!has_line(old2nd, oldend)) {
      newinsert();
      continue;
    }
    newline2 = newline;
    new2nd = scan_from(newdata, newend, old_line, newline2);
    if (!has_line(new2nd, newend)) {
      olddelete();
      continue;
    }
    if (oldline2 < newline2)
      olddelete();
    else
      newinsert();
  }
}

void tail() {
  while (has_line(olddata, oldend) && !stop_requested) olddelete();
  while (has_line(newdata, newend) && !stop_requested) newinsert();
}

}  // namespace

int comp_w_o_spaces(const char* a, const char* b) {
  return same(a, std::strlen(a), b, std::strlen(b)) ? 0 : 1;
}

int blankline(const char* s) {
  // Blank when every byte before the last is a space; the last byte (the
  // carriage return of a CR LF line) is never looked at. Counted in full,
  // however long the line.
  return blank(line_at(s)) ? 1 : 0;
}

char* scan_ahead(char* from, const char* end, const char* target, ULONG& lineno) {
  return scan_from(from, end, line_at(target), lineno);
}

void thesame() {
  if (!asciishowalldata) return;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%.4" PRIu32 "/%.4" PRIu32 " ", oldline, newline);
  linemsg.assign(prefix);
  post_report(olddata);
}

void olddelete() {
  start_report("Del(#%.4" PRIu32 ") ", oldline);
  olddata += post_report(olddata) + 1;
  ++oldline;
}

void newinsert() {
  start_report("Ins(#%.4" PRIu32 ") ", newline);
  newdata += post_report(newdata) + 1;
  ++newline;
}

void compare(ULONG) {
  split(oldstart, oldlength);
  split(newstart, newlength);
  olddata = oldstart;
  newdata = newstart;
  oldline = 0;
  newline = 0;
  oldend = last_byte(oldstart, oldlength);
  newend = last_byte(newstart, newlength);

  main_loop();
  tail();

  release_images();
  old2nd = new2nd = oldend = newend = nullptr;
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_COMPARE_DONE, 0, 0);
}
