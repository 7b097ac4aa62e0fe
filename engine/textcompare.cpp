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

char* next_line(char* line) { return line + std::strlen(line) + 1; }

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
// (in the image), to the list box, and gives up the time slice.
void post_report(char* text) {
  size_t length = std::strlen(text);
  if (length) text[length - 1] = ' ';
  linemsg.append(text, length);
  WinPostMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(linemsg.c_str()));
  DosSleep(0);
}

void start_report(const char* format, ULONG number) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, format, number);
  linemsg.assign(prefix);
}

// The text of a line under the space options: leading spaces passed over,
// trailing spaces left out.
struct Trimmed {
  const char* text;
  size_t length;
};

Trimmed trimmed(const char* text) {
  if (ignore_leading)
    while (*text == ' ') ++text;
  size_t length = std::strlen(text);
  if (ignore_trailing)
    while (length && text[length - 1] == ' ') --length;
  return {text, length};
}

void main_loop() {
  while (has_line(olddata, oldend) && has_line(newdata, newend) && !stop_requested) {
    if (blankline(olddata)) {
      olddata = next_line(olddata);
      ++oldline;
    }
    if (blankline(newdata)) {
      newdata = next_line(newdata);
      ++newline;
    }
    if (!has_line(olddata, oldend) || !has_line(newdata, newend)) break;

    if (comp_w_o_spaces(olddata, newdata) == 0) {
      thesame();
      olddata = next_line(olddata);
      ++oldline;
      newdata = next_line(newdata);
      ++newline;
      continue;
    }

    oldline2 = oldline;
    old2nd = scan_ahead(olddata, oldend, newdata, oldline2);
    if (!has_line(old2nd, oldend)) {
      newinsert();
      continue;
    }
    newline2 = newline;
    new2nd = scan_ahead(newdata, newend, olddata, newline2);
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
  if (!ignore_leading && !ignore_trailing) return std::strcmp(a, b) != 0;
  Trimmed x = trimmed(a);
  Trimmed y = trimmed(b);
  return x.length != y.length || std::memcmp(x.text, y.text, x.length) != 0;
}

int blankline(const char* s) {
  // Blank when all bytes before the last are spaces; the last byte (the
  // carriage return of a CR LF line) is never looked at.
  while (*s == ' ') ++s;
  return *s == '\0' || s[1] == '\0';
}

char* scan_ahead(char* from, const char* end, const char* target, ULONG& lineno) {
  while (has_line(from, end) && comp_w_o_spaces(from, target) != 0 && !blankline(from)) {
    from = next_line(from);
    ++lineno;
  }
  return from;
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
  post_report(olddata);
  olddata = next_line(olddata);
  ++oldline;
}

void newinsert() {
  start_report("Ins(#%.4" PRIu32 ") ", newline);
  post_report(newdata);
  newdata = next_line(newdata);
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
