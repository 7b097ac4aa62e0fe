// Text comparison: one forward pass over both files, line by line, with a
// look-ahead at each difference as far as the next blank line.
#include "engine/textcompare.h"

#include "engine/fewestchanges.h"
#include "engine/lineindex.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The end of a file: one past its last byte, where the extra line feed lies.
char* file_end(char* start, std::uint64_t length) { return start + length; }

// A position has a line while it lies before the end of the file.
bool has_line(const char* position, const char* end) { return position < end; }

// Turns each line feed that ends a line into a NUL, from the image's first
// byte on, until the end of the file is reached or a NUL byte comes before
// the next line feed. The extra line feed behind the file becomes a NUL
// first: no line's text takes it in.
void split(char* start, std::uint64_t length) {
  char* const end = file_end(start, length);
  *end = '\0';
  char* position = start;
  while (position < end) {
    auto* feed = static_cast<char*>(std::memchr(position, '\n', static_cast<size_t>(end - position)));
    if (!feed || std::memchr(position, '\0', static_cast<size_t>(feed - position))) return;
    *feed = '\0';
    position = feed + 1;
  }
}

// A line's text and its length, taken once and used for the blank test, the
// comparison and the advance past it.
struct Line {
  const char* text;
  size_t length;
};

Line line_at(const char* position) { return {position, std::strlen(position)}; }

// A line's end mark is its last byte when that is a carriage return; its
// content is every byte before the mark.
bool has_end_mark(const char* text, size_t length) { return length && text[length - 1] == '\r'; }
size_t content_length(const char* text, size_t length) { return length - (has_end_mark(text, length) ? 1 : 0); }

// Blank: every byte of the content is a space (an empty content included).
bool blank_text(const char* text, size_t length) {
  const size_t content = content_length(text, length);
  for (size_t i = 0; i < content; ++i)
    if (text[i] != ' ') return false;
  return true;
}

bool blank(const Line& line) { return blank_text(line.text, line.length); }

// How lines are compared under the space options.
class LineRule {
 public:
  explicit LineRule(const TextOptions& options)
      : ignore_leading_(options.ignore_leading), ignore_trailing_(options.ignore_trailing) {}

  // The part of a line's content the comparison looks at: leading spaces
  // passed over, the spaces just before the end mark left out, as the options
  // say. The end mark itself takes part beside it.
  std::string_view compared_part(const char* text, size_t length) const {
    size_t content = content_length(text, length);
    if (ignore_leading_)
      while (content && *text == ' ') ++text, --content;
    if (ignore_trailing_)
      while (content && text[content - 1] == ' ') --content;
    return {text, content};
  }
  bool same(const char* a, size_t a_length, const char* b, size_t b_length) const {
    return has_end_mark(a, a_length) == has_end_mark(b, b_length) &&
           compared_part(a, a_length) == compared_part(b, b_length);
  }
  bool same(const Line& a, const Line& b) const { return same(a.text, a.length, b.text, b.length); }
  // Texts that the comparison finds equal hash alike.
  std::uint32_t hash(const char* text, size_t length) const {
    const std::uint64_t h = std::hash<std::string_view>{}(compared_part(text, length)) + has_end_mark(text, length);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  bool ignore_leading_;
  bool ignore_trailing_;
};

// The length of every line of a split image by its number, measured once:
// the walk and its look-aheads visit the same lines again and again. Without
// the memory for it (or for a line of 4 GiB or more) a line is measured when
// it is visited.
class LineLengths {
 public:
  LineLengths(const char* start, const char* end) {
    try {
      for (const char* position = start; has_line(position, end);) {
        if (lengths_.size() == kNone) throw std::bad_alloc();  // more lines than numbers
        const size_t length = std::strlen(position);
        lengths_.push_back(length < kNone ? static_cast<std::uint32_t>(length) : kNone);
        position += length + 1;
      }
    } catch (const std::bad_alloc&) {
      std::vector<std::uint32_t>().swap(lengths_);
    }
  }
  // The line at `position`, whose number is `number`.
  Line at(const char* position, std::uint32_t number) const {
    if (number < lengths_.size() && lengths_[number] != kNone) return {position, lengths_[number]};
    return line_at(position);
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> lengths_;
};

// The line at a position whose number is known: from the table, if any.
Line line_at(const char* position, std::uint32_t number, const LineLengths* lengths) {
  return lengths ? lengths->at(position, number) : line_at(position);
}

// The look-ahead on lines whose lengths are known; see scan_ahead.
char* scan_from(char* from, const char* end, const Line& target, std::uint32_t& lineno, const LineRule& rule,
                const LineLengths* lengths = nullptr) {
  while (has_line(from, end)) {
    Line line = line_at(from, lineno, lengths);
    if (rule.same(line, target) || blank(line)) break;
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
  FileScan(char* start, const char* end, std::uint64_t length, const LookAhead& look_ahead, const LineRule& rule,
           const LineLengths& lengths)
      : start_(start),
        end_(end),
        rule_(rule),
        lengths_(lengths),
        indexed_(look_ahead.indexed),
        walk_first_(look_ahead.walk_first),
        walk_near_(look_ahead.walk_near),
        walk_left_(look_ahead.walk_before_index.value_or(length * LookAhead::kWalkPerFileByte)) {}

  // Where the look-ahead from the line at `from` for `target` stops, as
  // scan_from finds it; adds the lines passed over to lineno.
  char* scan(char* from, const Line& target, std::uint32_t& lineno) {
    if (!indexed_) return scan_from(from, end_, target, lineno, rule_, &lengths_);
    std::uint64_t any_bytes = kNoLimit;
    if (!index_) {
      if (walk(from, target, lineno, walk_near_, any_bytes)) return from;
      if (walk(from, target, lineno, kNoLimit, walk_left_)) return from;
      if (!make_index()) return scan_from(from, end_, target, lineno, rule_, &lengths_);
    } else if (walk(from, target, lineno, walk_first_, any_bytes)) {
      return from;
    }

    const size_t first = index_->line_at(from, lineno);
    if (index_->next_blank(first) - first <= walk_near_) return scan_from(from, end_, target, lineno, rule_, &lengths_);
    const size_t stop = index_->first_stop(first, rule_.hash(target.text, target.length), [&](size_t line) {
      return rule_.same(index_->position(line), index_->length(line), target.text, target.length);
    });
    lineno += static_cast<std::uint32_t>(stop - first);
    return index_->position(stop);
  }

 private:
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

  // Walks as scan_from does, but gives up before passing more than `lines`
  // lines or reading more than `bytes` bytes (taken off it). True when the
  // walk stopped where scan_from stops; `from` and lineno are where it got.
  bool walk(char*& from, const Line& target, std::uint32_t& lineno, std::uint64_t lines,
            std::uint64_t& bytes) const {
    char* at = from;
    std::uint32_t passed = 0;
    std::uint64_t left = bytes;
    bool stopped = true;
    for (; has_line(at, end_); --lines) {
      Line line = lengths_.at(at, lineno + passed);
      if (rule_.same(line, target) || blank(line)) break;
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
      index_ = LineIndex::build(
          start_, end_, [this](const char* text, size_t length) { return rule_.hash(text, length); }, blank_text);
    } catch (const std::bad_alloc&) {
      index_.reset();
    }
    indexed_ = index_.has_value();
    return indexed_;
  }

  char* const start_;
  const char* const end_;
  const LineRule& rule_;
  const LineLengths& lengths_;
  bool indexed_;
  const unsigned walk_first_;
  const unsigned walk_near_;
  std::uint64_t walk_left_;
  std::optional<LineIndex> index_;
};

// The lines of a split image: they start at `start` and end before
// start + length, the end of the file.
struct SplitText {
  char* start;
  std::uint64_t length;
};

// One run of the walk: the positions and line numbers of both files, the
// look-aheads, and the reports it hands to the writer.
class TextRun {
 public:
  TextRun(SplitText old_text, SplitText new_text, const TextOptions& options, const std::atomic<bool>& stop,
          TextSink& out)
      : oldstart(old_text.start),
        newstart(new_text.start),
        olddata(oldstart),
        newdata(newstart),
        oldend(file_end(oldstart, old_text.length)),
        newend(file_end(newstart, new_text.length)),
        options_(options),
        rule_(options),
        stop_(stop),
        out_(out),
        old_lengths_(oldstart, oldend),
        new_lengths_(newstart, newend),
        old_scan_(oldstart, oldend, old_text.length, options.look_ahead, rule_, old_lengths_),
        new_scan_(newstart, newend, new_text.length, options.look_ahead, rule_, new_lengths_) {}

  TextOutcome run() {
    main_loop();
    tail();
    return {changes_ ? Verdict::differ : Verdict::same, stop_.load(), blank_lines_passed_};
  }

 private:
  void main_loop() {
    unsigned steps = 0;
    while (has_line(olddata, oldend) && has_line(newdata, newend) && !stop_) {
      if (++steps % 4096 == 0) {
        out_.walked(static_cast<std::uint64_t>(olddata - oldstart));
        out_.tick();
      }
      Line old_line = old_lengths_.at(olddata, oldline);
      Line new_line = new_lengths_.at(newdata, newline);
      if (blank(old_line)) {
        olddata += old_line.length + 1;
        ++oldline;
        ++blank_lines_passed_;
      }
      if (blank(new_line)) {
        newdata += new_line.length + 1;
        ++newline;
        ++blank_lines_passed_;
      }
      // A position that has no line may lie behind the image: not to be read.
      if (!has_line(olddata, oldend) || !has_line(newdata, newend)) break;
      if (olddata != old_line.text) old_line = old_lengths_.at(olddata, oldline);
      if (newdata != new_line.text) new_line = new_lengths_.at(newdata, newline);

      if (rule_.same(old_line, new_line)) {
        thesame();
        olddata += old_line.length + 1;
        ++oldline;
        newdata += new_line.length + 1;
        ++newline;
        continue;
      }

      oldline2 = oldline;
      old2nd = old_scan_.scan(olddata, new_line, oldline2);
      if (!has_line(old2nd, oldend)) {
        newinsert();
        continue;
      }
      newline2 = newline;
      new2nd = new_scan_.scan(newdata, old_line, newline2);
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
    for (unsigned steps = 0; has_line(olddata, oldend) && !stop_; olddelete())
      if (++steps % 4096 == 0) out_.walked(static_cast<std::uint64_t>(olddata - oldstart));
    while (has_line(newdata, newend) && !stop_) newinsert();
  }

  void thesame() {
    out_.matched(oldline, newline);
    if (options_.show_all) report(ReportKind::equal, olddata - oldstart);
  }
  void olddelete() {
    report(ReportKind::deleted, olddata - oldstart);
    olddata += old_lengths_.at(olddata, oldline).length + 1;
    ++oldline;
  }
  void newinsert() {
    report(ReportKind::inserted, newdata - newstart);
    newdata += new_lengths_.at(newdata, newline).length + 1;
    ++newline;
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
  char* const oldend;
  char* const newend;
  std::uint32_t oldline = 0;
  std::uint32_t newline = 0;
  char* old2nd = nullptr;
  std::uint32_t oldline2 = 0;
  char* new2nd = nullptr;
  std::uint32_t newline2 = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t blank_lines_passed_ = 0;

  const TextOptions& options_;
  const LineRule rule_;
  const std::atomic<bool>& stop_;
  TextSink& out_;
  const LineLengths old_lengths_;
  const LineLengths new_lengths_;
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
  explicit KeptLines(const Image& image) : start_(image.start()) {
    char* const end = file_end(start_, image.length);
    char* to = start_;
    std::uint32_t number = 0;
    for (char* position = start_; has_line(position, end); ++number) {
      const Line line = line_at(position);
      const size_t bytes = line.length + 1;
      if (!blank(line)) {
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
  const KeptLines old_lines(old_image);
  const KeptLines new_lines(new_image);
  if (options.line_tables) hand_tables(out, [&] { return std::pair(old_lines.table(), new_lines.table()); });
  FileNumbers numbered(old_lines, new_lines, out);
  TextRun run(old_lines.text(), new_lines.text(), options, stop, numbered);
  return run.run();
}

// The lines of one split image for the shortest edit script: each line's
// compared part, and whether it has an end mark (class ids come from these; a
// line with an end mark gets the odd id of its part's class). Blank lines are
// left out when the options say so.
struct ScriptLines {
  std::vector<std::string_view> parts;
  std::vector<bool> marked;
};

ScriptLines script_lines(char* start, const char* end, const LineRule& rule, bool ignore_blank_lines) {
  ScriptLines lines;
  for (char* position = start; has_line(position, end);) {
    const Line line = line_at(position);
    if (!(ignore_blank_lines && blank(line))) {
      lines.parts.push_back(rule.compared_part(line.text, line.length));
      lines.marked.push_back(has_end_mark(line.text, line.length));
    }
    position += line.length + 1;
  }
  return lines;
}

// A walk over the lines the script numbers, in file order: where each starts
// and its number in the file (blank lines counted, also when left out).
class ScriptCursor {
 public:
  ScriptCursor(char* start, const char* end, bool ignore_blank_lines)
      : start_(start), position_(start), end_(end), ignore_blank_lines_(ignore_blank_lines) {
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
    while (ignore_blank_lines_ && has_line(position_, end_) && blank(line_at(position_))) step();
  }

  char* const start_;
  char* position_;
  const char* const end_;
  const bool ignore_blank_lines_;
  std::uint32_t number_ = 0;
};

// Class ids of both files' lines: equal compared parts share a class, and a
// line with an end mark is told apart from one without.
std::optional<LineClasses> classes_of(ScriptLines& old_lines, ScriptLines& new_lines,
                                      const std::atomic<bool>& stop) {
  LineClasses classes = classify_lines(old_lines.parts, new_lines.parts, {}, stop);
  if (classes.stopped) return std::nullopt;
  // The parts are not needed any more; their memory goes back before the search.
  std::vector<std::string_view>().swap(old_lines.parts);
  std::vector<std::string_view>().swap(new_lines.parts);
  auto mark = [](std::vector<std::uint32_t>& ids, std::vector<bool>& marked) {
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = 2 * ids[i] + (marked[i] ? 1 : 0);
    std::vector<bool>().swap(marked);
  };
  mark(classes.old_ids, old_lines.marked);
  mark(classes.new_ids, new_lines.marked);
  classes.count *= 2;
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
  const LineRule rule(options);
  ScriptLines old_lines = script_lines(old_image.start(), file_end(old_image.start(), old_image.length), rule,
                                       options.ignore_blank_lines);
  ScriptLines new_lines = script_lines(new_image.start(), file_end(new_image.start(), new_image.length), rule,
                                       options.ignore_blank_lines);
  std::optional<LineClasses> classes = classes_of(old_lines, new_lines, stop);
  if (!classes) return {Verdict::same, true};
  EditScript script = fewest_changes(classes->old_ids, classes->new_ids, classes->count, stop);
  if (script.stopped) return {Verdict::same, true};
  const auto old_count = static_cast<std::uint32_t>(classes->old_ids.size());
  classes.reset();
  return report_script(script,
                       ScriptCursor(old_image.start(), file_end(old_image.start(), old_image.length),
                                    options.ignore_blank_lines),
                       ScriptCursor(new_image.start(), file_end(new_image.start(), new_image.length),
                                    options.ignore_blank_lines),
                       old_count, options, stop, out);
}

}  // namespace

TextOutcome compare_text(Image& old_image, Image& new_image, const TextOptions& options,
                         const std::atomic<bool>& stop, TextSink& out) {
  split(old_image.start(), old_image.length);
  split(new_image.start(), new_image.length);
  if (options.line_tables && (options.fewest_changes || !options.ignore_blank_lines))
    hand_tables(out, [&] { return std::pair(table_of(old_image), table_of(new_image)); });
  TextOutcome outcome;
  if (options.fewest_changes) {
    outcome = fewest_changes_run(old_image, new_image, options, stop, out);
  } else if (options.ignore_blank_lines) {
    outcome = walk_without_blank_lines(old_image, new_image, options, stop, out);
  } else {
    TextRun run({old_image.start(), old_image.length}, {new_image.start(), new_image.length}, options, stop, out);
    outcome = run.run();
  }
  if (!outcome.stopped) out.walked(old_image.length);
  out.ended(!outcome.stopped);
  out.finish();
  return outcome;
}

bool blankline(const char* s) { return blank(line_at(s)); }

char* scan_ahead(char* from, const char* end, const char* target, std::uint32_t& lineno,
                 const TextOptions& options) {
  return scan_from(from, end, line_at(target), lineno, LineRule(options));
}

}  // namespace engine
