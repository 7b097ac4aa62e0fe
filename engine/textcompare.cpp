// Text comparison: every line of both files read once under the options into
// a class (engine/lineclasses.h), then one forward pass over both files, line
// by line, with a look-ahead at each difference as far as the next blank
// line, or a shortest edit script; both compare lines by their classes.
#include "engine/textcompare.h"

#include "engine/fewestchanges.h"
#include "engine/ignoredchanges.h"
#include "engine/lineclasses.h"
#include "engine/lineindex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The end of a file: one past its last byte, where the extra line feed lies.
char* file_end(char* start, std::uint64_t length) { return start + length; }

// A position has a line while it lies before the end of the file.
bool has_line(const char* position, const char* end) { return position < end; }

// The bits set in a mask that has few, one at a time: without a population
// count instruction (not in the x86-64 baseline) this is the quickest way.
size_t few_bits(std::uint32_t mask) {
  size_t count = 0;
  for (; mask; mask &= mask - 1) ++count;
  return count;
}

// Where the split of an image ended, and how many lines start before that:
// at the end of the file, every line; else at the start of the line that
// holds the first NUL byte, whose line feed and every one behind it stay
// line feeds.
struct SplitLines {
  char* rest;
  size_t lines;
};

// Turns each line feed that ends a line into a NUL, from the image's first
// byte on, until the end of the file is reached or a NUL byte comes before
// the next line feed: every line feed before the file's first NUL byte. The
// extra line feed behind the file becomes a NUL first: no line's text takes
// it in. Thirty-two bytes at a time where the processor has SSE2, while
// they hold no NUL byte.
SplitLines split(char* start, std::uint64_t length) {
  char* const end = file_end(start, length);
  *end = '\0';
  size_t feeds = 0;
  char* p = start;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
  for (; end - p >= 32; p += 32) {
    auto* const at = reinterpret_cast<__m128i*>(p);
    const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
    const __m128i a_feeds = _mm_cmpeq_epi8(a, feed), b_feeds = _mm_cmpeq_epi8(b, feed);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, nul), _mm_cmpeq_epi8(b, nul)))) break;
    const auto feed_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(a_feeds)) |
                           static_cast<std::uint32_t>(_mm_movemask_epi8(b_feeds)) << 16;
    if (!feed_bits) continue;
    feeds += few_bits(feed_bits);
    _mm_storeu_si128(at, _mm_andnot_si128(a_feeds, a));
    _mm_storeu_si128(at + 1, _mm_andnot_si128(b_feeds, b));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\0') {
      // The line of the first NUL starts behind the last line feed before
      // it, now the last NUL before it.
      char* const line = static_cast<char*>(memrchr(start, '\0', static_cast<size_t>(p - start)));
      return {line ? line + 1 : start, feeds};
    }
    if (*p == '\n') {
      *p = '\0';
      ++feeds;
    }
  }
  // Each line feed starts a line behind it, but the last byte's; the first
  // line starts at the start.
  if (start == end) return {end, 0};
  return {end, feeds + 1 - (end[-1] == '\0')};
}

// A line's text and its length, taken once and used for the blank test, the
// comparison and the advance past it.
struct Line {
  const char* text;
  size_t length;
};

Line line_at(const char* position) { return {position, std::strlen(position)}; }

// The rule of line equality and blankness for a run's options.
LineKey key_of(const TextOptions& options) { return LineKey(line_match(options)); }

bool blank(const LineKey& key, const Line& line) { return key.blank({line.text, line.length}); }

class OldLinesCursor;

// Every line of a split image by its number: its class id, kBlankClass set
// on the ids of blank classes (engine/lineindex.h). A line's length is
// measured where it is read: the walk passes each line once, and keeping the
// lengths would cost 4 bytes a line for the whole run.
class FileLines {
 public:
  // The lines up to `end`: those the split counted, and those behind them.
  FileLines(SplitLines counted, const char* end) : lines_(counted.lines) {
    if (lines_ > kMaxLinesOfAFile) throw std::bad_alloc();  // more lines than numbers
    for (const char* position = counted.rest; has_line(position, end); position += std::strlen(position) + 1) {
      if (lines_ == kMaxLinesOfAFile) throw std::bad_alloc();
      ++lines_;
    }
  }
  size_t lines() const { return lines_; }
  // Gives each line its class, from `start` on; `blank_classes` tells of each
  // class so far whether it is blank, and learns of each new one. Each line
  // is hashed a few lines before its class is looked up, so that its slot of
  // the table is fetched by then. Where the lines of the old file were
  // classified before (`old_file`), a line that equals the old line expected
  // next takes that line's class unhashed (see OldLinesCursor).
  void classify(const char* start, LineClassifier& classifier, std::vector<bool>& blank_classes,
                OldLinesCursor* old_file);
  // The class id of line `number`, kBlankClass set when it is blank.
  std::uint32_t id(std::uint32_t number) const { return ids_[number]; }
  std::span<const std::uint32_t> ids() const { return ids_; }

 private:
  static constexpr size_t kMaxLinesOfAFile = ~std::uint32_t{0} - 1;
  size_t lines_ = 0;
  std::vector<std::uint32_t> ids_;
};

// The old file's lines followed in step with the new file's while they are
// equal, as they mostly are: a new line equal to the old line expected next,
// or to one of the few after it (lines deleted), takes that line's class
// without being hashed or looked up. Where none is equal (a line changed or
// put in) the place stays, and the new line is looked up as ever. A place
// lost (many lines in a row looked up) is taken up again after the first
// line of the class a looked-up line was found in, now and then: where every
// kStride-th line starts, found the first time, tells that line's number.
class OldLinesCursor {
 public:
  OldLinesCursor(const FileLines& lines, const char* start, const char* end, const LineKey& key)
      : lines_(lines), start_(start), end_(end), key_(key) {
    go_to(start, 0);
  }

  // The class id (as the old file's lines have it) of the old line equal to
  // `line` at the place or a few lines on, the place then behind it; none
  // when there is none, or the place is lost.
  std::optional<std::uint32_t> follow(std::string_view line) {
    if (misses_ >= kMissesWhenLost) return std::nullopt;
    const char* text = at_;
    size_t length = length_;
    for (std::uint32_t number = number_; number < lines_.lines() && number <= number_ + kWindow; ++number) {
      if (key_.same({text, length}, line)) {
        const std::uint32_t id = lines_.id(number);
        go_to(text + length + 1, number + 1);
        misses_ = 0;
        fruitless_searches_ = 0;
        return id;
      }
      text += length + 1;
      length = text < end_ ? std::strlen(text) : 0;
    }
    ++misses_;
    return std::nullopt;
  }

  // Whether the place is lost, and it is time to look for it again; never
  // after many searches in a row that led to no equal line (the files have
  // little in the same order).
  bool lost() {
    return misses_ >= kMissesWhenLost && fruitless_searches_ < kMostFruitlessSearches &&
           ++lost_for_ % kLinesBetweenSearches == 0;
  }

  // Takes up the place `ahead` lines behind the old line at `text`, a line
  // of the old file.
  void take_up_after(const char* text, size_t ahead) {
    ++fruitless_searches_;
    if (std::less<>{}(text, start_) || !std::less<>{}(text, end_)) return;  // a class of the new file's
    if (starts_.empty()) find_starts();
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), text);
    if (after == starts_.begin()) return;
    const char* position = *(after - 1);
    size_t number = static_cast<size_t>(after - 1 - starts_.begin()) * kStride;
    while (position < text) position += std::strlen(position) + 1, ++number;
    if (position != text) return;
    for (; ahead > 0 && position < end_; --ahead) position += std::strlen(position) + 1, ++number;
    go_to(position, number);
    misses_ = 0;
  }

 private:
  static constexpr std::uint32_t kWindow = 2;  // old lines tried after the expected one
  static constexpr unsigned kMissesWhenLost = 16;
  static constexpr unsigned kLinesBetweenSearches = 64;
  static constexpr unsigned kMostFruitlessSearches = 16;
  static constexpr size_t kStride = 64;

  // Where every kStride-th line starts: one walk over the old file, the
  // first time the place is lost.
  void find_starts() {
    size_t number = 0;
    for (const char* position = start_; position < end_; position += std::strlen(position) + 1, ++number)
      if (number % kStride == 0) starts_.push_back(position);
  }

  void go_to(const char* text, size_t number) {
    at_ = text;
    number_ = static_cast<std::uint32_t>(number);
    length_ = text < end_ ? std::strlen(text) : 0;
  }

  const FileLines& lines_;
  std::vector<const char*> starts_;  // every kStride-th line's start
  const char* const start_;
  const char* const end_;
  const LineKey& key_;
  const char* at_ = nullptr;
  size_t length_ = 0;
  std::uint32_t number_ = 0;
  unsigned misses_ = 0;
  unsigned lost_for_ = 0;
  unsigned fruitless_searches_ = 0;
};

void FileLines::classify(const char* start, LineClassifier& classifier, std::vector<bool>& blank_classes,
                         OldLinesCursor* old_file) {
  constexpr size_t kAhead = 16;
  // A line looked at ahead: its hash, or the class of the old line it equals.
  struct Ahead {
    std::string_view line;
    std::uint64_t hash;
    std::optional<std::uint32_t> old_id;
  };
  Ahead ahead[kAhead];
  const char* position = start;
  size_t looked_at = 0;
  auto look_at_next = [&] {
    const std::string_view line(position);
    Ahead& next = ahead[looked_at % kAhead];
    next.line = line;
    next.old_id = old_file ? old_file->follow(line) : std::nullopt;
    if (!next.old_id) next.hash = classifier.hash_ahead(line);
    position += line.size() + 1;
    ++looked_at;
  };
  ids_.reserve(lines_);
  for (size_t number = 0; number < lines_; ++number) {
    while (looked_at < lines_ && looked_at < number + kAhead) look_at_next();
    const Ahead& line = ahead[number % kAhead];
    if (line.old_id) {
      ids_.push_back(*line.old_id);
      continue;
    }
    const std::uint32_t id = classifier.class_of(line.line, line.hash);
    if (id == blank_classes.size()) {
      if (id == kBlankClass) throw std::bad_alloc();  // more classes than numbers
      blank_classes.push_back(classifier.blank(line.line));
    } else if (old_file && old_file->lost()) {
      old_file->take_up_after(classifier.first_line(id), looked_at - number);
    }
    ids_.push_back(blank_classes[id] ? id | kBlankClass : id);
  }
}

bool is_blank(std::uint32_t id) { return (id & kBlankClass) != 0; }

// The classes two files are expected to have: the longer file's lines, and
// an eighth of the other's; the classifier's table grows if there are more.
size_t expected_classes(size_t old_lines, size_t new_lines) {
  return std::max(old_lines, new_lines) + std::min(old_lines, new_lines) / 8;
}

// Both files' lines read once under the options into classes.
struct ClassedFiles {
  ClassedFiles(const char* old_start, const char* old_end, SplitLines old_counted, const char* new_start,
               const char* new_end, SplitLines new_counted, const LineKey& key, bool follow_old_lines)
      : old_lines(old_counted, old_end), new_lines(new_counted, new_end) {
    LineClassifier classifier(key, expected_classes(old_lines.lines(), new_lines.lines()),
                              old_lines.lines() + new_lines.lines());
    std::vector<bool> blank_classes;
    old_lines.classify(old_start, classifier, blank_classes, nullptr);
    OldLinesCursor old_file(old_lines, old_start, old_end, key);
    new_lines.classify(new_start, classifier, blank_classes, follow_old_lines ? &old_file : nullptr);
    classes = classifier.count();
  }
  FileLines old_lines;
  FileLines new_lines;
  std::uint32_t classes = 0;
};

// One file's look-ahead over a run: from a line, on to the first line of a
// class or the first blank line, read from the lines' class ids. Until the
// file is indexed, every scan walks: its first lines freely, and further only
// while the file's walking allowance lasts; once that is spent, the file's
// lines are indexed. From then on a scan walks a few lines and, unless the
// next blank line is near (then it walks up to it), the index answers where
// it stops.
class FileScan {
 public:
  FileScan(const FileLines& lines, std::uint32_t classes, const LookAhead& look_ahead)
      : lines_(lines),
        ids_(lines.ids().data()),
        count_(lines.lines()),
        classes_(classes),
        indexed_(look_ahead.indexed),
        walk_first_(look_ahead.walk_first),
        walk_near_(look_ahead.walk_near),
        walk_left_(look_ahead.walk_before_index.value_or(count_ * LookAhead::kWalkPerFileLine)) {}

  // The first line at or after `from` that is of class `target` or blank;
  // lines() when there is none.
  size_t scan(std::uint32_t from, std::uint32_t target) {
    if (!indexed_) return walk(from, count_, target);
    if (!index_) {
      const size_t freely = walk(from, bound(from, walk_near_), target);
      if (freely < bound(from, walk_near_) || freely == count_) return freely;
      const size_t limit = bound(freely, walk_left_);
      const size_t further = walk(freely, limit, target);
      walk_left_ -= further - freely;
      if (further < limit || further == count_) return further;
      if (!make_index()) return walk(further, count_, target);
      from = static_cast<std::uint32_t>(further);
    } else {
      const size_t first = walk(from, bound(from, walk_first_), target);
      if (first < bound(from, walk_first_) || first == count_) return first;
      from = static_cast<std::uint32_t>(first);
    }
    if (index_->next_blank(from) - from <= walk_near_) return walk(from, count_, target);
    return index_->first_stop(from, target);
  }

 private:
  // The line `lines` lines on from `from`, at most the end of the file.
  size_t bound(size_t from, std::uint64_t lines) const { return lines < count_ - from ? from + lines : count_; }

  static bool stops(std::uint32_t id, std::uint32_t target) { return id == target || is_blank(id); }

  // The first line from `from` up to `end` that is of class `target` or
  // blank; `end` when there is none. Eight ids at a time while none of them
  // stops the scan: with SSE2, four ids a comparison, the blank bit being
  // each id's sign bit.
  size_t walk(size_t from, size_t end, std::uint32_t target) const {
    constexpr size_t kStride = 8;
#if defined(__SSE2__)
    static_assert(kBlankClass == std::uint32_t{1} << 31);
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(target));
    for (; from + kStride <= end; from += kStride) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids_ + from));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids_ + from + 4));
      const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(a, wanted), _mm_cmpeq_epi32(b, wanted)),
                                        _mm_or_si128(a, b));
      if (_mm_movemask_ps(_mm_castsi128_ps(hits))) break;
    }
#else
    for (; from + kStride <= end; from += kStride) {
      bool any = false;
      for (size_t k = 0; k < kStride; ++k) any |= stops(ids_[from + k], target);
      if (any) break;
    }
#endif
    while (from < end && !stops(ids_[from], target)) ++from;
    return from;
  }

  // False when the file cannot be indexed (too many lines, or no memory for
  // the table); its scans then walk.
  bool make_index() {
    try {
      index_ = LineIndex::build(lines_.ids(), classes_);
    } catch (const std::bad_alloc&) {
      index_.reset();
    }
    indexed_ = index_.has_value();
    return indexed_;
  }

  const FileLines& lines_;
  const std::uint32_t* const ids_;
  const size_t count_;
  const std::uint32_t classes_;
  bool indexed_;
  const unsigned walk_first_;
  const unsigned walk_near_;
  std::uint64_t walk_left_;
  std::optional<LineIndex> index_;
};

// The lines of a split image: they start at `start` and end before
// start + length, the end of the file. Those that start before counted.rest
// are counted already (none, unless told).
struct SplitText {
  char* start;
  std::uint64_t length;
  SplitLines counted{start, 0};
};

// One run of the walk: the positions and line numbers of both files, the
// look-aheads, and the reports it hands to the writer.
class TextRun {
 public:
  TextRun(SplitText old_text, SplitText new_text, const TextOptions& options, const LineKey& key,
          const std::atomic<bool>& stop, TextSink& out)
      : oldstart(old_text.start),
        newstart(new_text.start),
        olddata(oldstart),
        newdata(newstart),
        options_(options),
        stop_(stop),
        out_(out),
        classed_(oldstart, file_end(oldstart, old_text.length), old_text.counted, newstart,
                 file_end(newstart, new_text.length), new_text.counted, key, options.follow_old_lines),
        old_lines_(classed_.old_lines),
        new_lines_(classed_.new_lines),
        old_count_(old_lines_.lines()),
        new_count_(new_lines_.lines()),
        old_scan_(old_lines_, classed_.classes, options.look_ahead),
        new_scan_(new_lines_, classed_.classes, options.look_ahead) {}

  TextOutcome run() {
    main_loop();
    tail();
    return {changes_ ? Verdict::differ : Verdict::same, stop_.load(), blank_lines_passed_};
  }

 private:
  bool old_left() const { return oldline < old_count_; }
  bool new_left() const { return newline < new_count_; }

  void main_loop() {
    unsigned steps = 0;
    while (old_left() && new_left() && !stop_) {
      if (++steps % 4096 == 0) {
        out_.walked(static_cast<std::uint64_t>(olddata - oldstart));
        out_.tick();
      }
      if (is_blank(old_lines_.id(oldline))) {
        pass_old();
        ++blank_lines_passed_;
      }
      if (is_blank(new_lines_.id(newline))) {
        pass_new();
        ++blank_lines_passed_;
      }
      if (!old_left() || !new_left()) break;
      const std::uint32_t old_id = old_lines_.id(oldline);
      const std::uint32_t new_id = new_lines_.id(newline);

      if (old_id == new_id) {
        thesame();
        pass_old();
        pass_new();
        continue;
      }

      const size_t oldline2 = old_scan_.scan(oldline, new_id);
      if (oldline2 == old_count_) {
        newinsert();
        continue;
      }
      const size_t newline2 = new_scan_.scan(newline, old_id);
      if (newline2 == new_count_) {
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
    for (unsigned steps = 0; old_left() && !stop_; olddelete())
      if (++steps % 4096 == 0) out_.walked(static_cast<std::uint64_t>(olddata - oldstart));
    while (new_left() && !stop_) newinsert();
  }

  void pass_old() {
    olddata += std::strlen(olddata) + 1;
    ++oldline;
  }
  void pass_new() {
    newdata += std::strlen(newdata) + 1;
    ++newline;
  }
  void thesame() {
    out_.matched(oldline, newline);
    if (options_.show_all) report(ReportKind::equal, olddata - oldstart);
  }
  void olddelete() {
    report(ReportKind::deleted, olddata - oldstart);
    pass_old();
  }
  void newinsert() {
    report(ReportKind::inserted, newdata - newstart);
    pass_new();
  }
  void report(ReportKind kind, std::ptrdiff_t offset) {
    TextReport r{};
    r.offset = static_cast<std::uint64_t>(offset);
    r.kind = static_cast<std::uint64_t>(kind);
    r.old_line = oldline;
    r.new_line = newline;
    out_.add(r);
    if (kind != ReportKind::equal) ++changes_;
  }

  char* const oldstart;
  char* const newstart;
  char* olddata;
  char* newdata;
  std::uint32_t oldline = 0;
  std::uint32_t newline = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t blank_lines_passed_ = 0;

  const TextOptions& options_;
  const std::atomic<bool>& stop_;
  TextSink& out_;
  const ClassedFiles classed_;
  const FileLines& old_lines_;
  const FileLines& new_lines_;
  const size_t old_count_;
  const size_t new_count_;
  FileScan old_scan_;
  FileScan new_scan_;
};

// Takes the blank lines out of a split image in place: each line kept moves
// down behind the one kept before it, and the bytes set free at the end
// become NULs. Knows the number each line kept has in the file, blank lines
// counted. Nothing reads the image's lines before the walk reports them, so
// the reports can point into the image as it is now.
class KeptLines {
 public:
  // Throws std::bad_alloc when the table of numbers cannot be had.
  KeptLines(const Image& image, const LineKey& key) : start_(image.start()) {
    char* const end = file_end(start_, image.length);
    char* to = start_;
    std::uint32_t number = 0;
    for (char* position = start_; has_line(position, end); ++number) {
      const Line line = line_at(position);
      const size_t bytes = line.length + 1;
      if (!blank(key, line)) {
        numbers_.push_back(number);
        if (to != position) std::memmove(to, position, bytes);
        to += bytes;
      }
      position += bytes;
    }
    lines_in_file_ = number;
    // The image's two NULs behind its last line are at end and end + 1; a
    // last line without a line feed ends at the first of them.
    if (to <= end) std::memset(to, '\0', static_cast<size_t>(end + 1 - to));
    // The NUL that ends the last line kept stands where an image has its
    // extra line feed: no line starts there.
    kept_length_ = to == start_ ? 0 : static_cast<std::uint64_t>(to - start_ - 1);
  }

  SplitText text() const { return {start_, kept_length_}; }
  // The table of the lines kept, numbered as in the file.
  std::shared_ptr<const ImageLines> table() const {
    auto lines = std::make_shared<ImageLines>(start_, kept_length_);
    lines->set_kept(numbers_, lines_in_file_);
    return lines;
  }
  // The file's number of line k of those kept; past the last of them, the
  // number of lines in the file: the walk stands at its end.
  std::uint32_t number(std::uint32_t k) const { return k < numbers_.size() ? numbers_[k] : lines_in_file_; }

 private:
  char* const start_;
  std::uint64_t kept_length_ = 0;
  std::vector<std::uint32_t> numbers_;
  std::uint32_t lines_in_file_ = 0;
};

// Hands on the reports of a walk over the lines kept numbered as the lines
// stand in the files.
class FileNumbers : public TextSink {
 public:
  FileNumbers(const KeptLines& old_lines, const KeptLines& new_lines, TextSink& out)
      : old_lines_(old_lines), new_lines_(new_lines), out_(out) {}

  void add(const TextReport& report) override {
    TextReport numbered = report;
    numbered.old_line = old_lines_.number(report.old_line);
    numbered.new_line = new_lines_.number(report.new_line);
    out_.add(numbered);
  }
  void tick() override { out_.tick(); }
  // Bytes of the old text as it is now, without its blank lines: a little
  // short of the file's, which the comparison's end makes whole.
  void walked(std::uint64_t bytes) override { out_.walked(bytes); }
  void matched(std::uint32_t old_line, std::uint32_t new_line) override {
    out_.matched(old_lines_.number(old_line), new_lines_.number(new_line));
  }

 private:
  const KeptLines& old_lines_;
  const KeptLines& new_lines_;
  TextSink& out_;
};

// Gives the sink the tables of both images' lines that make() builds; none
// when there is no memory for them: the comparison does not need them.
template <class Make>
void hand_tables(TextSink& out, const Make& make) {
  try {
    auto [old_lines, new_lines] = make();
    out.lines(std::move(old_lines), std::move(new_lines));
  } catch (const std::bad_alloc&) {
  }
}

std::shared_ptr<const ImageLines> table_of(const Image& image) {
  return std::make_shared<ImageLines>(image.start(), image.length);
}

// The walk as on both files with every blank line taken out: with none left,
// the look-ahead runs on to an equal line or the end of the file.
TextOutcome walk_without_blank_lines(Image& old_image, Image& new_image, const TextOptions& options,
                                     const std::atomic<bool>& stop, TextSink& out) {
  const LineKey key = key_of(options);
  const KeptLines old_lines(old_image, key);
  const KeptLines new_lines(new_image, key);
  if (options.line_tables) hand_tables(out, [&] { return std::pair(old_lines.table(), new_lines.table()); });
  FileNumbers numbered(old_lines, new_lines, out);
  TextRun run(old_lines.text(), new_lines.text(), options, key, stop, numbered);
  return run.run();
}

// The lines of one split image for the shortest edit script: their texts,
// blank lines left out when the options say so.
std::vector<std::string_view> script_lines(char* start, const char* end, const LineKey& key,
                                           bool ignore_blank_lines) {
  std::vector<std::string_view> lines;
  for (char* position = start; has_line(position, end);) {
    const Line line = line_at(position);
    if (!(ignore_blank_lines && blank(key, line))) lines.emplace_back(line.text, line.length);
    position += line.length + 1;
  }
  return lines;
}

// A walk over the lines the script numbers, in file order: where each starts
// and its number in the file (blank lines counted, also when left out).
class ScriptCursor {
 public:
  ScriptCursor(char* start, const char* end, const LineKey& key, bool ignore_blank_lines)
      : start_(start), position_(start), end_(end), key_(key), ignore_blank_lines_(ignore_blank_lines) {
    pass_blank_lines();
  }
  std::uint64_t offset() const { return static_cast<std::uint64_t>(position_ - start_); }
  std::uint32_t number() const { return number_; }
  void next() {
    step();
    pass_blank_lines();
  }

 private:
  void step() {
    position_ += std::strlen(position_) + 1;
    ++number_;
  }
  void pass_blank_lines() {
    while (ignore_blank_lines_ && has_line(position_, end_) && blank(key_, line_at(position_))) step();
  }

  char* const start_;
  char* position_;
  const char* const end_;
  const LineKey& key_;
  const bool ignore_blank_lines_;
  std::uint32_t number_ = 0;
};

// Class ids of both files' lines; nothing when stopped.
std::optional<LineClasses> classes_of(std::vector<std::string_view>& old_lines,
                                      std::vector<std::string_view>& new_lines, const LineKey& key,
                                      const std::atomic<bool>& stop) {
  constexpr size_t kLinesPerStopCheck = 1u << 12;
  LineClasses classes;
  LineClassifier classifier(key, expected_classes(old_lines.size(), new_lines.size()),
                            old_lines.size() + new_lines.size());
  auto classify = [&](const std::vector<std::string_view>& lines, std::vector<std::uint32_t>& ids) {
    ids.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i % kLinesPerStopCheck == 0 && stop) return false;
      ids.push_back(classifier.class_of(lines[i]));
    }
    return true;
  };
  if (!classify(old_lines, classes.old_ids) || !classify(new_lines, classes.new_ids)) return std::nullopt;
  classes.count = classifier.count();
  // The texts are not needed any more; their memory goes back before the search.
  std::vector<std::string_view>().swap(old_lines);
  std::vector<std::string_view>().swap(new_lines);
  return classes;
}

TextReport script_report(ReportKind kind, std::uint64_t offset, std::uint32_t old_line, std::uint32_t new_line) {
  TextReport r{};
  r.offset = offset;
  r.kind = static_cast<std::uint64_t>(kind);
  r.old_line = old_line;
  r.new_line = new_line;
  return r;
}

// Reports the script: between changes the equal pairs (with show_all), at
// each change its deleted lines and then its inserted lines.
TextOutcome report_script(const EditScript& script, ScriptCursor old_at, ScriptCursor new_at,
                          std::uint32_t old_count, const TextOptions& options, const std::atomic<bool>& stop,
                          TextSink& out) {
  std::uint32_t old_index = 0;
  auto equal_until = [&](std::uint32_t old_end) {
    for (; old_index < old_end && !stop; ++old_index, old_at.next(), new_at.next()) {
      out.matched(old_at.number(), new_at.number());
      if (options.show_all)
        out.add(script_report(ReportKind::equal, old_at.offset(), old_at.number(), new_at.number()));
      if (old_index % 4096 == 0) {
        out.walked(old_at.offset());
        out.tick();
      }
    }
  };
  for (const Change& change : script.changes) {
    equal_until(change.old_first);
    for (std::uint32_t i = 0; i < change.old_count && !stop; ++i, ++old_index, old_at.next())
      out.add(script_report(ReportKind::deleted, old_at.offset(), old_at.number(), new_at.number()));
    for (std::uint32_t i = 0; i < change.new_count && !stop; ++i, new_at.next())
      out.add(script_report(ReportKind::inserted, new_at.offset(), old_at.number(), new_at.number()));
    if (stop) break;
  }
  equal_until(old_count);
  return {script.changes.empty() ? Verdict::same : Verdict::differ, stop.load()};
}

TextOutcome fewest_changes_run(Image& old_image, Image& new_image, const TextOptions& options,
                               const std::atomic<bool>& stop, TextSink& out) {
  const LineKey key = key_of(options);
  char* const old_start = old_image.start();
  char* const new_start = new_image.start();
  const char* const old_end = file_end(old_start, old_image.length);
  const char* const new_end = file_end(new_start, new_image.length);
  std::optional<LineClasses> classes;
  {
    std::vector<std::string_view> old_lines = script_lines(old_start, old_end, key, options.ignore_blank_lines);
    std::vector<std::string_view> new_lines = script_lines(new_start, new_end, key, options.ignore_blank_lines);
    if (old_lines.size() > kMaxLines || new_lines.size() > kMaxLines) throw std::bad_alloc();
    classes = classes_of(old_lines, new_lines, key, stop);
  }
  if (!classes) return {Verdict::same, true};
  EditScript script = fewest_changes(classes->old_ids, classes->new_ids, classes->count, stop);
  if (script.stopped) return {Verdict::same, true};
  const auto old_count = static_cast<std::uint32_t>(classes->old_ids.size());
  classes.reset();
  return report_script(script, ScriptCursor(old_start, old_end, key, options.ignore_blank_lines),
                       ScriptCursor(new_start, new_end, key, options.ignore_blank_lines), old_count, options, stop,
                       out);
}

}  // namespace

namespace {

// What the splits of both images counted.
struct SplitPair {
  SplitLines old_lines, new_lines;
};

TextOutcome run_matching(Image& old_image, Image& new_image, SplitPair counted, const TextOptions& options,
                         const std::atomic<bool>& stop, TextSink& out) {
  if (options.fewest_changes) return fewest_changes_run(old_image, new_image, options, stop, out);
  if (options.ignore_blank_lines) return walk_without_blank_lines(old_image, new_image, options, stop, out);
  const LineKey key = key_of(options);
  TextRun run({old_image.start(), old_image.length, counted.old_lines},
              {new_image.start(), new_image.length, counted.new_lines}, options, key, stop, out);
  return run.run();
}

// The matching, its changes whose lines all match a pattern left out.
TextOutcome run_without_matching_changes(Image& old_image, Image& new_image, SplitPair counted,
                                         const TextOptions& options, const std::atomic<bool>& stop, TextSink& out) {
  const LinePatterns patterns(options.ignore_matching, options.ignore_case);
  IgnoredChanges kept(patterns, old_image.start(), new_image.start(), options.strip_trailing_cr, out);
  TextOutcome outcome = run_matching(old_image, new_image, counted, options, stop, kept);
  kept.end_change();
  outcome.verdict = kept.changes_kept() ? Verdict::differ : Verdict::same;
  return outcome;
}

}  // namespace

TextOutcome compare_text(Image& old_image, Image& new_image, const TextOptions& options,
                         const std::atomic<bool>& stop, TextSink& out) {
  const SplitPair counted{split(old_image.start(), old_image.length), split(new_image.start(), new_image.length)};
  if (options.line_tables && (options.fewest_changes || !options.ignore_blank_lines))
    hand_tables(out, [&] { return std::pair(table_of(old_image), table_of(new_image)); });
  const TextOutcome outcome = options.ignore_matching.empty()
                                  ? run_matching(old_image, new_image, counted, options, stop, out)
                                  : run_without_matching_changes(old_image, new_image, counted, options, stop, out);
  if (!outcome.stopped) out.walked(old_image.length);
  out.ended(!outcome.stopped);
  out.finish();
  return outcome;
}

LineMatch line_match(const TextOptions& options) {
  LineMatch match;
  match.ignore_leading = options.ignore_leading;
  match.ignore_trailing = options.ignore_trailing;
  match.ignore_all_space = options.ignore_all_space;
  match.ignore_space_change = options.ignore_space_change;
  match.ignore_case = options.ignore_case;
  match.strip_trailing_cr = options.strip_trailing_cr;
  return match;
}

bool blankline(const char* s) { return blank(LineKey(LineMatch{}), line_at(s)); }

char* scan_ahead(char* from, const char* end, const char* target, std::uint32_t& lineno,
                 const TextOptions& options) {
  const LineKey key = key_of(options);
  const std::string_view wanted = target;
  while (has_line(from, end)) {
    const std::string_view line = from;
    if (key.same(line, wanted) || key.blank(line)) break;
    from += line.size() + 1;
    ++lineno;
  }
  return from;
}

}  // namespace engine
