// Text comparison: one forward pass over both files, line by line, with a
// look-ahead at each difference as far as the next blank line.
#include "engine/textcompare.h"

#include "engine/lineindex.h"
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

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

// A line number as "%.4u" writes it: in decimal, zero-padded on the left to
// at least four digits.
void append_number(ULONG number) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  if (end - digits < 4) linemsg.append(static_cast<size_t>(4 - (end - digits)), '0');
  linemsg.append(digits, end);
}

// linemsg = label, the number, then ") ".
void start_report(const char* label, ULONG number) {
  linemsg.assign(label);
  append_number(number);
  linemsg += ") ";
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

// The part of a text the comparison looks at: leading spaces passed over,
// trailing spaces left out, as the space options say.
std::string_view compared_part(const char* text, size_t length) {
  if (ignore_leading)
    while (length && *text == ' ') ++text, --length;
  if (ignore_trailing)
    while (length && text[length - 1] == ' ') --length;
  return {text, length};
}

bool same(const char* a, size_t a_length, const char* b, size_t b_length) {
  return compared_part(a, a_length) == compared_part(b, b_length);
}

bool same(const Line& a, const Line& b) { return same(a.text, a.length, b.text, b.length); }

// A hash of the compared part: texts that the comparison finds equal hash
// alike.
std::uint32_t compared_hash(const char* text, size_t length) {
  const std::uint64_t hash = std::hash<std::string_view>{}(compared_part(text, length));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool blank_text(const char* text, size_t length) { return blank({text, length}); }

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

// One file's look-ahead over a run. Until the file is indexed, every scan
// walks, as scan_from does: its first lines freely, and further only while
// the file's walking allowance lasts; once that is spent, the file's lines are
// indexed. From then on a scan walks a few lines and, unless the next blank
// line is near (then it walks up to it), the index answers where it stops.
class FileScan {
 public:
  FileScan(char* start, const char* end, std::uint64_t length, const LookAhead& look_ahead)
      : start_(start),
        end_(end),
        indexed_(look_ahead.indexed),
        walk_first_(look_ahead.walk_first),
        walk_near_(look_ahead.walk_near),
        walk_left_(look_ahead.walk_before_index.value_or(length * LookAhead::kWalkPerFileByte)) {}

  // Where the look-ahead from the line at `from` for `target` stops, as
  // scan_from finds it; adds the lines passed over to lineno.
  char* scan(char* from, const Line& target, ULONG& lineno) {
    if (!indexed_) return scan_from(from, end_, target, lineno);
    std::uint64_t any_bytes = kNoLimit;
    if (!index_) {
      if (walk(from, target, lineno, walk_near_, any_bytes)) return from;
      if (walk(from, target, lineno, kNoLimit, walk_left_)) return from;
      if (!make_index()) return scan_from(from, end_, target, lineno);
    } else if (walk(from, target, lineno, walk_first_, any_bytes)) {
      return from;
    }

    const size_t first = index_->line_at(from, lineno);
    if (index_->next_blank(first) - first <= walk_near_) return scan_from(from, end_, target, lineno);
    const size_t stop = index_->first_stop(first, compared_hash(target.text, target.length), [&](size_t line) {
      return same(index_->position(line), index_->length(line), target.text, target.length);
    });
    lineno += static_cast<ULONG>(stop - first);
    return index_->position(stop);
  }

 private:
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

  // Walks as scan_from does, but gives up before passing more than `lines`
  // lines or reading more than `bytes` bytes (taken off it). True when the
  // walk stopped where scan_from stops; `from` and lineno are where it got.
  bool walk(char*& from, const Line& target, ULONG& lineno, std::uint64_t lines, std::uint64_t& bytes) const {
    char* at = from;
    ULONG passed = 0;
    std::uint64_t left = bytes;
    bool stopped = true;
    for (; has_line(at, end_); --lines) {
      Line line = line_at(at);
      if (same(line, target) || blank(line)) break;
      if (lines == 0 || left <= line.length) {
        stopped = false;
        break;
      }
      left -= line.length + 1;
      at += line.length + 1;
      ++passed;
    }
    from = at;
    lineno += passed;
    bytes = left;
    return stopped;
  }

  // False when the file cannot be indexed (too many lines, or no memory for
  // the table); its scans then walk.
  bool make_index() {
    try {
      index_ = LineIndex::build(start_, end_, compared_hash, blank_text);
    } catch (const std::bad_alloc&) {
      index_.reset();
    }
    indexed_ = index_.has_value();
    return indexed_;
  }

  char* const start_;
  const char* const end_;
  bool indexed_;
  const unsigned walk_first_;
  const unsigned walk_near_;
  std::uint64_t walk_left_;
  std::optional<LineIndex> index_;
};

void main_loop(FileScan& old_scan, FileScan& new_scan) {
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
    old2nd = old_scan.scan(olddata, new_line, oldline2);
    if (!has_line(old2nd, oldend)) {
      newinsert();
      continue;
    }
    newline2 = newline;
    new2nd = new_scan.scan(newdata, old_line, newline2);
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
  linemsg.clear();
  append_number(oldline);
  linemsg += '/';
  append_number(newline);
  linemsg += ' ';
  post_report(olddata);
}

void olddelete() {
  start_report("Del(#", oldline);
  olddata += post_report(olddata) + 1;
  ++oldline;
}

void newinsert() {
  start_report("Ins(#", newline);
  newdata += post_report(newdata) + 1;
  ++newline;
}

void compare_lines(const LookAhead& look_ahead) {
  split(oldstart, oldlength);
  split(newstart, newlength);
  olddata = oldstart;
  newdata = newstart;
  oldline = 0;
  newline = 0;
  oldend = last_byte(oldstart, oldlength);
  newend = last_byte(newstart, newlength);

  FileScan old_scan(oldstart, oldend, oldlength, look_ahead);
  FileScan new_scan(newstart, newend, newlength, look_ahead);
  main_loop(old_scan, new_scan);
  tail();
}

void compare(ULONG) {
  compare_lines();
  release_images();
  old2nd = new2nd = oldend = newend = nullptr;
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_COMPARE_DONE, 0, 0);
}
