#include "run/unified.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace run {

namespace {

// Items of a result store read a block at a time by their index: one look at
// the store's lock for thousands of them.
template <class Item>
class BlockCache {
 public:
  using Read = std::function<size_t(size_t from, Item* out, size_t count)>;
  explicit BlockCache(Read read) : read_(std::move(read)), items_(kBlock) {}
  const Item& at(size_t index) {
    if (index < first_ || index >= first_ + held_) {
      first_ = index;
      held_ = read_(index, items_.data(), kBlock);
    }
    return items_[index - first_];
  }

 private:
  static constexpr size_t kBlock = 1024;
  Read read_;
  std::vector<Item> items_;
  size_t first_ = 0, held_ = 0;
};

// One file's lines read forward by number, walked from the last one read.
class LineReader {
 public:
  LineReader(const engine::Image& image, const engine::ImageLines& lines)
      : start_(image.start()), lines_(lines), at_(image.start()) {
    if (lines.image_lines() > 0) {
      const char* last = lines.start_of(start_, lines.image_lines() - 1);
      ends_open_ = last + std::strlen(last) == start_ + image.length;
    }
    // A UTF-8 mark is held apart from the lines: the first line gets it back.
    if (image.encoding == engine::Encoding::utf8_marked) mark_ = "\xEF\xBB\xBF";
  }
  bool ends_open() const { return ends_open_; }

  // Line `number` as the file holds it, without its line feed.
  std::string_view line(std::uint32_t number) {
    if (number < number_ || number - number_ > engine::ImageLines::kStride) {
      at_ = lines_.start_of(start_, number);
      number_ = number;
    }
    for (; number_ < number; ++number_) at_ = engine::ImageLines::next(at_);
    return at_;
  }
  std::string_view mark(std::uint32_t number) const { return number == 0 ? mark_ : std::string_view(); }
  bool last(std::uint32_t number) const { return number + 1 == lines_.image_lines(); }
  bool open_end(std::uint32_t number) const { return ends_open_ && last(number); }

 private:
  const char* start_;
  const engine::ImageLines& lines_;
  const char* at_;
  std::uint32_t number_ = 0;
  bool ends_open_ = false;
  std::string_view mark_;
};

// What the changes of one run are read from.
struct RunSource {
  BlockCache<engine::MatchRun> matches;
  BlockCache<engine::TextReport> reports;
  size_t first_match, end_match, first_report, end_report;
  std::uint32_t old_lines, new_lines;
  // Each file's lines, read where a change starts and ends.
  LineReader old_file, new_file;

  // The two lines are the same bytes, line end and a UTF-8 mark included.
  bool same_bytes(std::uint32_t old_line, std::uint32_t new_line) {
    return old_file.open_end(old_line) == new_file.open_end(new_line) &&
           old_file.mark(old_line) == new_file.mark(new_line) &&
           old_file.line(old_line) == new_file.line(new_line);
  }
};

// Walks a run's changes in file order: the lines between two matched pairs,
// and before the first and after the last. Its position is a few numbers,
// so a copy walks a hunk twice (once to find its end, once to write it)
// without keeping its changes.
class ChangeCursor {
 public:
  explicit ChangeCursor(RunSource& source)
      : source_(&source), match_(source.first_match), report_(source.first_report) {}

  // The next change. Lines at its start or its end that are the same bytes
  // in both files are left as context: the look-ahead passes over blank
  // lines of both files without matching them.
  bool next(LineChange& change) {
    while (next_between_matches(change)) {
      trim(change);
      if (change.old_count || change.new_count) return true;
    }
    return false;
  }

 private:
  void trim(LineChange& change) {
    while (change.old_count && change.new_count && source_->same_bytes(change.old_first, change.new_first)) {
      ++change.old_first, ++change.new_first;
      --change.old_count, --change.new_count;
    }
    while (change.old_count && change.new_count &&
           source_->same_bytes(change.old_first + change.old_count - 1, change.new_first + change.new_count - 1)) {
      --change.old_count, --change.new_count;
    }
  }

  bool next_between_matches(LineChange& change) {
    for (; match_ < source_->end_match; ++match_) {
      const engine::MatchRun run = matched_run(match_);
      if (run.count == 0) continue;
      if (run.old_first == old_at_ && run.new_first == new_at_) {
        old_at_ += run.count;
        new_at_ += run.count;
        continue;
      }
      change = {old_at_, run.old_first - old_at_, new_at_, run.new_first - new_at_, false};
      old_at_ = run.old_first + run.count;
      new_at_ = run.new_first + run.count;
      ++match_;
      change.reported = reported(change) || holds_first_pair_cut(change);
      return true;
    }
    if (old_at_ == source_->old_lines && new_at_ == source_->new_lines) return false;
    change = {old_at_, source_->old_lines - old_at_, new_at_, source_->new_lines - new_at_, false};
    old_at_ = source_->old_lines;
    new_at_ = source_->new_lines;
    // A last pair taken apart for its line feed is a change of its own bytes.
    change.reported = reported(change) || holds_first_pair_cut(change) || last_pair_cut_;
    return true;
  }

  // A match run, less the pairs whose lines the comparison took as equal
  // although their bytes differ where the lines stand in the files: the first
  // pair, when one file has a UTF-8 mark, and the last, when one of its lines
  // ends its file without a line feed.
  engine::MatchRun matched_run(size_t index) {
    engine::MatchRun run = source_->matches.at(index);
    if (index == source_->first_match && run.count && run.old_first == 0 && run.new_first == 0 &&
        source_->old_file.mark(0) != source_->new_file.mark(0)) {
      ++run.old_first, ++run.new_first, --run.count;
      first_pair_cut_ = true;
    }
    if (index + 1 != source_->end_match || run.count == 0) return run;
    const std::uint32_t last_old = run.old_first + run.count - 1, last_new = run.new_first + run.count - 1;
    if (source_->old_file.open_end(last_old) != source_->new_file.open_end(last_new)) {
      --run.count;
      last_pair_cut_ = true;
    }
    return run;
  }

  bool holds_first_pair_cut(const LineChange& change) const {
    return first_pair_cut_ && change.old_first == 0 && change.new_first == 0;
  }

  // Whether a report of the run falls in the change; the reports come in
  // file order, so those before its end are passed over for good.
  bool reported(const LineChange& change) {
    bool found = false;
    const std::uint64_t old_end = std::uint64_t{change.old_first} + change.old_count;
    const std::uint64_t new_end = std::uint64_t{change.new_first} + change.new_count;
    for (; report_ < source_->end_report; ++report_) {
      const engine::TextReport& report = source_->reports.at(report_);
      switch (report.report_kind()) {
        case engine::ReportKind::equal:
          if (report.old_line >= old_end) return found;
          break;
        case engine::ReportKind::deleted:
          if (report.old_line >= old_end) return found;
          found = found || report.old_line >= change.old_first;
          break;
        case engine::ReportKind::inserted:
          if (report.new_line >= new_end) return found;
          found = found || report.new_line >= change.new_first;
          break;
      }
    }
    return found;
  }

  RunSource* source_;
  size_t match_, report_;
  std::uint32_t old_at_ = 0, new_at_ = 0;  // the first line after the last matched pair
  bool first_pair_cut_ = false, last_pair_cut_ = false;
};

// "a,b" of a hunk's header for lines first .. first + count - 1 as GNU diff
// writes it: one line by its number alone, no line by the number of the line
// before the range.
void append_range(std::string& out, std::uint64_t first, std::uint64_t count) {
  if (count == 0) {
    out += std::to_string(first) + ",0";
  } else if (count == 1) {
    out += std::to_string(first + 1);
  } else {
    out += std::to_string(first + 1) + "," + std::to_string(count);
  }
}

class UnifiedWriter {
 public:
  UnifiedWriter(RunSource& source, LineReader& old_file, LineReader& new_file, const UnifiedRequest& request,
                const std::function<void(std::string_view)>& out)
      : source_(source), old_(old_file), new_(new_file), request_(request), out_(out) {
    buffer_.reserve(kFlushAt + 4096);
  }

  bool write() {
    ChangeCursor cursor(source_);
    ChangeCursor before_change = cursor;
    LineChange change;
    bool more = cursor.next(change);
    while (more) {
      const ChangeCursor hunk_start = before_change;
      const LineChange first = change;
      LineChange last = change;
      bool worth_writing = counts(change);
      // GNU diff's rule: the next change joins the hunk when fewer than
      // 2 * context + 1 matched lines lie between (context, when the change
      // would be left out on its own).
      while (before_change = cursor, (more = cursor.next(change))) {
        const std::uint64_t gap = change.old_first - (std::uint64_t{last.old_first} + last.old_count);
        const std::uint64_t join_below = left_out(change) ? request_.context : 2 * request_.context + 1;
        if (gap >= join_below) break;
        last = change;
        worth_writing = worth_writing || counts(change);
      }
      if (worth_writing) write_hunk(hunk_start, first, last);
    }
    flush();
    return written_;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 16;

  bool left_out(const LineChange& change) const { return request_.leave_out_unreported && !change.reported; }
  bool counts(const LineChange& change) const {
    return !left_out(change) && (!request_.wanted || request_.wanted(change));
  }

  void write_hunk(ChangeCursor cursor, const LineChange& first, const LineChange& last) {
    const std::uint64_t context = request_.context;
    const std::uint64_t old_first = first.old_first - std::min<std::uint64_t>(first.old_first, context);
    const std::uint64_t new_first = first.new_first - std::min<std::uint64_t>(first.new_first, context);
    const std::uint64_t old_end =
        std::min<std::uint64_t>(std::uint64_t{last.old_first} + last.old_count + context, source_.old_lines);
    const std::uint64_t new_end =
        std::min<std::uint64_t>(std::uint64_t{last.new_first} + last.new_count + context, source_.new_lines);
    if (!written_) {
      buffer_ += "--- " + request_.old_label + "\n+++ " + request_.new_label + "\n";
      written_ = true;
    }
    buffer_ += "@@ -";
    append_range(buffer_, old_first, old_end - old_first);
    buffer_ += " +";
    append_range(buffer_, new_first, new_end - new_first);
    buffer_ += " @@\n";

    auto old_at = static_cast<std::uint32_t>(old_first);
    LineChange change;
    while (cursor.next(change)) {
      for (; old_at < change.old_first; ++old_at) put(' ', old_, old_at);
      for (std::uint32_t i = 0; i < change.old_count; ++i) put('-', old_, change.old_first + i);
      for (std::uint32_t i = 0; i < change.new_count; ++i) put('+', new_, change.new_first + i);
      old_at = change.old_first + change.old_count;
      if (change.old_first == last.old_first && change.new_first == last.new_first) break;
    }
    for (; old_at < old_end; ++old_at) put(' ', old_, old_at);
  }

  void put(char kind, LineReader& file, std::uint32_t number) {
    buffer_ += kind;
    buffer_ += file.mark(number);
    buffer_ += file.line(number);
    buffer_ += file.open_end(number) ? "\n\\ No newline at end of file\n" : "\n";
    if (buffer_.size() >= kFlushAt) flush();
  }
  void flush() {
    if (!buffer_.empty()) out_(buffer_);
    buffer_.clear();
  }

  RunSource& source_;
  LineReader& old_;
  LineReader& new_;
  const UnifiedRequest& request_;
  const std::function<void(std::string_view)>& out_;
  std::string buffer_;
  bool written_ = false;
};

bool decoded(const engine::Image& image) {
  return image.encoding == engine::Encoding::utf16le || image.encoding == engine::Encoding::utf16be;
}

// Splitting turns every line feed into a NUL, unless a NUL byte of the file
// comes first: a line feed left in the image tells of a NUL byte in the file.
bool binary(const engine::Image& image) { return std::memchr(image.start(), '\n', image.length) != nullptr; }

bool taken_out(const engine::ImageLines& lines) { return lines.file_lines() != lines.image_lines(); }

}  // namespace

std::string unified_problem_text(UnifiedResult result) {
  switch (result) {
    case UnifiedResult::written:
    case UnifiedResult::no_changes:
      return {};
    case UnifiedResult::no_run:
      return "There is no text comparison to write as a patch.";
    case UnifiedResult::incomplete:
      return "The text comparison did not run to its end: a patch needs all of its differences.";
    case UnifiedResult::decoded:
      return "A UTF-16 file was compared as its decoded text: a patch, which holds the files' bytes, cannot be "
             "made of it.";
    case UnifiedResult::binary:
      return "A file holds NUL bytes, so its lines are not text: no patch can be made of it.";
    case UnifiedResult::taken_out:
      return "Ignore Blank Lines took the blank lines out before the lines were matched: a patch needs them. "
             "Compare with Fewest Changes (--minimal) to write a patch that ignores blank lines.";
  }
  return {};
}

std::string unified_label(const std::string& name) {
  struct stat facts {};
  timespec when{};
  if (::stat(name.c_str(), &facts) == 0) {
    when = facts.st_mtim;
  } else {
    ::clock_gettime(CLOCK_REALTIME, &when);
  }
  std::tm local{};
  ::localtime_r(&when.tv_sec, &local);
  char seconds[64], zone[16];
  std::strftime(seconds, sizeof seconds, "%Y-%m-%d %H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);
  char text[128];
  std::snprintf(text, sizeof text, "%s.%09ld %s", seconds, static_cast<long>(when.tv_nsec), zone);
  return name + "\t" + text;
}

UnifiedResult unified_possible(const engine::TextResults& results, size_t run) {
  if (run >= results.runs()) return UnifiedResult::no_run;
  const engine::TextResults::RunFacts facts = results.run_facts(run);
  if (!facts.old_lines || !facts.new_lines || !facts.old_image || !facts.new_image) return UnifiedResult::no_run;
  if (!facts.ended || !facts.complete) return UnifiedResult::incomplete;
  if (decoded(*facts.old_image) || decoded(*facts.new_image)) return UnifiedResult::decoded;
  if (binary(*facts.old_image) || binary(*facts.new_image)) return UnifiedResult::binary;
  if (taken_out(*facts.old_lines) || taken_out(*facts.new_lines)) return UnifiedResult::taken_out;
  return UnifiedResult::written;
}

UnifiedResult write_unified(const engine::TextResults& results, size_t run, const UnifiedRequest& request,
                            const std::function<void(std::string_view)>& out) {
  if (const UnifiedResult possible = unified_possible(results, run); possible != UnifiedResult::written)
    return possible;
  const engine::TextResults::RunFacts facts = results.run_facts(run);
  LineReader old_file(*facts.old_image, *facts.old_lines);
  LineReader new_file(*facts.new_image, *facts.new_lines);
  RunSource source{
      BlockCache<engine::MatchRun>(
          [&](size_t from, engine::MatchRun* items, size_t count) { return results.matches(from, items, count); }),
      BlockCache<engine::TextReport>(
          [&](size_t from, engine::TextReport* items, size_t count) { return results.reports(from, items, count); }),
      facts.first_match,
      facts.end_match,
      facts.first_report,
      facts.end_report,
      facts.old_lines->image_lines(),
      facts.new_lines->image_lines(),
      old_file,
      new_file};
  UnifiedWriter writer(source, old_file, new_file, request, out);
  return writer.write() ? UnifiedResult::written : UnifiedResult::no_changes;
}

}  // namespace run
