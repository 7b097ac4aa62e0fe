// The results of the comparisons as data: every report kept compactly and
// formatted into its exact text only when someone reads it. A worker writes
// its reports in blocks; the user-interface thread shows what has been
// handed over, reads it for views, printing and batch output, and empties it
// (Refresh). Results accumulate over runs until then.
#pragma once

#include "engine/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A log that one thread appends to in blocks while another reads what is
// there: kept in chunks that never move, so a reader holds the lock only to
// find a chunk.
template <class T>
class ChunkedLog {
 public:
  static constexpr size_t kChunk = 1 << 14;

  // Throws std::bad_alloc when the room cannot be had, or no more memory is
  // to spare; what was appended before stays.
  void append(const T* items, size_t count) {
    std::lock_guard lock(mutex_);
    for (size_t done = 0; done < count;) {
      if (size_ % kChunk == 0 && size_ / kChunk == chunks_.size()) {
        if (!memory_to_spare(kChunk * sizeof(T))) throw std::bad_alloc();
        chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
      }
      // As many as the chunk has room for.
      const size_t run = std::min(count - done, kChunk - size_ % kChunk);
      std::copy_n(items + done, run, &chunks_[size_ / kChunk][size_ % kChunk]);
      done += run;
      size_ += run;
    }
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return size_;
  }
  T at(size_t index) const {
    std::lock_guard lock(mutex_);
    return chunks_[index / kChunk][index % kChunk];
  }
  // Copies up to count items from index from on, under one lock; returns the
  // number copied (0 from the end on).
  size_t read(size_t from, T* out, size_t count) const {
    std::lock_guard lock(mutex_);
    if (from >= size_) return 0;
    count = std::min(count, size_ - from);
    for (size_t done = 0; done < count;) {
      const size_t index = from + done;
      const size_t run = std::min(count - done, kChunk - index % kChunk);
      std::copy_n(&chunks_[index / kChunk][index % kChunk], run, out + done);
      done += run;
    }
    return count;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    chunks_.clear();
    size_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t size_ = 0;
};

// Tells the program that results were handed over: at most once until the
// program has taken notice (taken()), and at most every kInterval, so the
// window hears a few dozen times a second at most, never once per report.
class Notice {
 public:
  static constexpr std::chrono::milliseconds kInterval{25};

  explicit Notice(std::function<void()> tell = {}) : tell_(std::move(tell)) {}
  void set_teller(std::function<void()> tell) { tell_ = std::move(tell); }
  // Called by the worker after a hand-over.
  void give() {
    if (tell_ && !pending_.exchange(true)) tell_();
  }
  // Called by the program when it handles the notice.
  void taken() { pending_ = false; }

 private:
  std::function<void()> tell_;
  std::atomic<bool> pending_{false};
};

// ------------------------------------------------------------------ text

enum class ReportKind : std::uint8_t { equal, deleted, inserted };

// One text report: its kind, the two line numbers (counted from 0) and where
// the reported line's text starts in its image (the old image for equal and
// deleted lines, the new one for inserted lines). The text runs to the next
// NUL byte of the split image.
struct TextReport {
  std::uint64_t offset : 62;
  std::uint64_t kind : 2;
  std::uint32_t old_line;
  std::uint32_t new_line;

  ReportKind report_kind() const { return static_cast<ReportKind>(kind); }
};
static_assert(sizeof(TextReport) == 16);

// A line's bytes before its end mark (a carriage return at its end).
std::string_view without_end_mark(const char* text, size_t length);

// A report as the user reads it: "Del(#0012) text ", "Ins(#0012) text ",
// "0012/0013 text ". The numbers have at least four digits; the line's text
// is shown up to its end mark (a carriage return at its end), then a space.
std::string format_text_report(const TextReport& report, const char* text);
// The same, added to the end of out: for readers of many reports, one buffer for all.
void append_text_report(std::string& out, const TextReport& report, const char* text);

// Lines that a comparison matched, whether it reported them or not: old lines
// old_first, old_first + 1, ... with new lines new_first, new_first + 1, ...,
// count pairs, numbered as in the reports.
struct MatchRun {
  std::uint32_t old_first;
  std::uint32_t new_first;
  std::uint32_t count;
};

// Where the lines of a split image start, so that a line is read by its
// number: every kStride-th line's offset, the lines between found by walking
// from it. With blank lines taken out of the image, also the number each line
// kept has in the file.
class ImageLines {
 public:
  static constexpr std::uint32_t kStride = 64;

  // The lines of a split image from `start` on, while they start before
  // start + length (the end of its file, or of the lines kept). Throws
  // std::bad_alloc when the table cannot be had.
  ImageLines(const char* start, std::uint64_t length);
  // The lines kept are the file's lines numbers[0], numbers[1], ... of
  // file_lines; the others were taken out (blank lines).
  void set_kept(std::vector<std::uint32_t> numbers, std::uint32_t file_lines);

  // Lines in the file, those taken out counted.
  std::uint32_t file_lines() const { return taken_out_ ? file_lines_ : lines_; }
  // The image's line that holds the file's line `line`; none when it was
  // taken out or lies past the end.
  std::optional<std::uint32_t> image_line(std::uint32_t line) const;
  std::uint32_t image_lines() const { return lines_; }
  // Where image line `line` (< image_lines()) starts in `start`'s image.
  const char* start_of(const char* start, std::uint32_t line) const;
  // Where the line after the one at `text` starts.
  static const char* next(const char* text) { return text + std::strlen(text) + 1; }

 private:
  std::vector<std::uint64_t> every_;  // offset of line k * kStride
  std::uint32_t lines_ = 0;           // in the image
  std::vector<std::uint32_t> kept_;
  bool taken_out_ = false;
  std::uint32_t file_lines_ = 0;
};

class TextResults {
 public:
  // Starts a run over two split images, which the results keep until cleared.
  void begin_run(std::shared_ptr<const Image> old_image, std::shared_ptr<const Image> new_image);
  // The current run's tables of lines, when the comparison makes them.
  void set_lines(std::shared_ptr<const ImageLines> old_lines, std::shared_ptr<const ImageLines> new_lines);
  // The current run handed over all it found: every line, or (stopped) part.
  void end_run(bool complete);

  // What is known of one run, read in one go.
  struct RunFacts {
    size_t first_report = 0, end_report = 0;  // its reports
    size_t first_match = 0, end_match = 0;    // its match runs
    bool ended = false, complete = false;
    std::shared_ptr<const Image> old_image, new_image;
    std::shared_ptr<const ImageLines> old_lines, new_lines;  // null when not made
  };
  size_t runs() const;
  RunFacts run_facts(size_t run) const;
  // Counts the clear() calls: a reader that keeps anything learns it is gone.
  std::uint64_t clears() const { return clears_.load(); }
  // The worker's hand-over of a block of the current run's reports.
  void append(const TextReport* reports, size_t count);

  // The worker's hand-over of matched lines, in file order within a run.
  void append_matches(const MatchRun* runs, size_t count) { matches_.append(runs, count); }
  // A block of reports and the matches found with them, handed over as one:
  // run_facts() sees both or neither, so a reader never takes reports that
  // follow a match it cannot see yet for a change still open.
  void hand_over(const TextReport* reports, size_t report_count, const MatchRun* runs, size_t run_count);
  size_t match_runs() const { return matches_.size(); }
  MatchRun match_run(size_t index) const { return matches_.at(index); }
  // Up to count match runs from index from on, read in one go; the number read.
  size_t matches(size_t from, MatchRun* out, size_t count) const { return matches_.read(from, out, count); }

  // Reports handed over, in all runs.
  size_t size() const { return reports_.size(); }
  TextReport report(size_t index) const { return reports_.at(index); }
  // Up to count reports from index from on, read in one go; the number read.
  size_t reports(size_t from, TextReport* out, size_t count) const { return reports_.read(from, out, count); }
  // As reports(), with each report's line (up to its NUL, end mark included)
  // in lines; the lines stay valid until clear().
  size_t report_lines(size_t from, TextReport* out, const char** lines, size_t count) const;
  // The text of a report as shown, printed and written.
  std::string text(size_t index) const;
  // The encoding of the file whose line a report shows.
  Encoding encoding(size_t index) const;
  // The line's text alone, up to its end mark, or its first `most` bytes.
  std::string line_text(size_t index, size_t most = SIZE_MAX) const;
  // Empties the results and releases every image.
  void clear();

  // How many reports of each kind were handed over, in all runs; kept as the
  // blocks arrive, so reading them formats nothing.
  struct Counts {
    std::uint64_t deleted = 0, inserted = 0, equal = 0;
  };
  Counts counts() const;

  // The rows the view shows: set by the program, up to size().
  size_t shown() const { return shown_; }
  void show(size_t rows) { shown_ = rows; }

  Notice& notice() { return notice_; }
  Progress& progress() { return progress_; }
  const Progress& progress() const { return progress_; }

 private:
  struct Run {
    size_t first_report;
    size_t first_match;
    std::shared_ptr<const Image> old_image;
    std::shared_ptr<const Image> new_image;
    std::shared_ptr<const ImageLines> old_lines, new_lines;
    bool ended = false, complete = false;
  };
  const Run& run_of(size_t index) const;

  mutable std::mutex runs_mutex_;
  std::vector<Run> runs_;
  ChunkedLog<TextReport> reports_;
  ChunkedLog<MatchRun> matches_;
  std::atomic<std::uint64_t> deleted_{0}, inserted_{0}, equal_{0};
  std::atomic<std::uint64_t> clears_{0};
  size_t shown_ = 0;
  Notice notice_;
  Progress progress_;
};

// ------------------------------------------------------------------- hex

// One reported row of 16 bytes: its number (offset / 16), and each file's
// bytes at that offset with how many lie inside the file (16 for a full row,
// fewer where the file ends in or before the row).
struct HexRow {
  std::uint64_t row = 0;
  unsigned char old_bytes[16] = {};
  unsigned char new_bytes[16] = {};
  std::uint8_t old_count = 0;
  std::uint8_t new_count = 0;

  std::uint64_t offset() const { return row * 16; }
  bool differs() const;
  // Bit i set when byte i differs: in value, or present in one file only.
  std::uint16_t differing_mask() const;
};

// The reported rows of hex runs. A row is kept as its number alone, in runs of
// consecutive numbers, and its bytes are read from the compared files when
// someone reads the row: a run that reports every row of two large files costs
// little memory. A file that cannot be read again (a pipe) has the bytes of its
// rows kept instead, as far as it has bytes.
class HexResults {
 public:
  // Starts a run whose rows come from these files (null: a file whose bytes
  // are kept). Rows appended without a run started keep their bytes.
  void begin_run(std::shared_ptr<const ComparedFile> old_file, std::shared_ptr<const ComparedFile> new_file);
  // The worker's hand-over of a block of rows; rows in order of their offset
  // within a run. Throws std::bad_alloc when they cannot be kept.
  void append(const HexRow* rows, size_t count);

  size_t size() const;
  HexRow row(size_t index) const;
  // Up to count rows from index from on, read in one go; the number read. A
  // file that has changed since it was compared gives its side no bytes.
  size_t rows(size_t from, HexRow* out, size_t count) const;
  // The same, the row numbers only: nothing is read from the files.
  size_t row_numbers(size_t from, std::uint64_t* out, size_t count) const;
  void clear();

  // Whether a compared file whose rows are read from it has changed since.
  struct Changed {
    bool old_file = false, new_file = false;
    explicit operator bool() const { return old_file || new_file; }
  };
  Changed changed() const;

  // The bytes that differ between the two files, over every row handed over
  // (a byte that only one file has counts too).
  std::uint64_t differing_bytes() const { return differing_bytes_.load(std::memory_order_relaxed); }

  size_t shown() const { return shown_; }
  void show(size_t rows) { shown_ = rows; }

  Notice& notice() { return notice_; }
  Progress& progress() { return progress_; }
  const Progress& progress() const { return progress_; }

 private:
  // One file's bytes of a row, for a file that cannot be read again.
  struct KeptBytes {
    unsigned char bytes[16];
    std::uint8_t count;
  };
  // Where a run's rows get one file's bytes: read from the file, or kept for
  // the run's first `kept` rows from `kept_first` on; rows after those have no
  // bytes of it (the file ended before them).
  struct Side {
    std::shared_ptr<const ComparedFile> file;
    size_t kept_first = 0;
    size_t kept = 0;
    bool keeps_every_row = false;  // rows appended without a run: kept as given
    bool ended = false;            // the file ended in a kept row
  };
  struct Run {
    size_t first_index;
    Side old_side, new_side;
  };
  // A stretch of rows with consecutive numbers.
  struct Range {
    size_t first_index;
    std::uint64_t first_row;
  };

  void keep(Side& side, ChunkedLog<KeptBytes>& log, const HexRow* rows, size_t count, bool old_file);
  void fill_side(const Run& run, bool old_file, HexRow* rows, size_t from, size_t count) const;
  void read_side(const ComparedFile& file, bool old_file, HexRow* rows, size_t count) const;

  ChunkedLog<KeptBytes> old_kept_, new_kept_;
  mutable std::mutex mutex_;  // guards size_, ranges_ and runs_
  size_t size_ = 0;
  std::vector<Range> ranges_;
  std::vector<Run> runs_;
  std::uint64_t next_row_ = ~std::uint64_t{0};
  std::atomic<std::uint64_t> differing_bytes_{0};
  // A read found the file changed or unreadable.
  mutable std::atomic<bool> old_failed_{false}, new_failed_{false};
  size_t shown_ = 0;
  Notice notice_;
  Progress progress_;
};

// ------------------------------------------------------------ the writer

// Where a comparison puts its results, one at a time, in order.
template <class Item>
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void add(const Item& item) = 0;
  // Called now and then while the comparison walks without reporting.
  virtual void tick() {}
  // How far the walk has come through the old file, in bytes; now and then.
  virtual void walked(std::uint64_t) {}
  // Called once at the end of the run.
  virtual void finish() {}
};
// A text comparison's sink also learns of every pair of lines it matched,
// reported (show-all) or not, in file order.
class TextSink : public Sink<TextReport> {
 public:
  virtual void matched(std::uint32_t /*old_line*/, std::uint32_t /*new_line*/) {}
  // The tables of both images' lines, before the first report, when the
  // options ask for them.
  virtual void lines(std::shared_ptr<const ImageLines>, std::shared_ptr<const ImageLines>) {}
  // Just before finish(): whether the run found all there was to find.
  virtual void ended(bool /*complete*/) {}
};
// A hex comparison's sink also learns which files the rows come from, before
// the first row.
class HexSink : public Sink<HexRow> {
 public:
  virtual void files(const InputFile& /*old_file*/, const InputFile& /*new_file*/) {}
};

// Collects a worker's results and hands them over in blocks, and tells the
// program of them at most every kAnnounce: results appear while a run goes
// on, without a hand-over or a message per report.
template <class Results, class Item, class Base = Sink<Item>>
class BlockWriter : public Base {
 public:
  static constexpr size_t kBlock = 4096;
  static constexpr std::chrono::milliseconds kAnnounce{25};

  explicit BlockWriter(Results& results) : results_(results) { block_.reserve(kBlock); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void add(const Item& item) override {
    block_.push_back(item);
    if (block_.size() == kBlock) {
      hand_over();
      announce_if_due();
    } else if (block_.size() % 256 == 0) {
      tick();
    }
  }
  // Called by the worker now and then while it walks without reporting, so
  // that what it found before does not wait for the next report.
  void tick() override {
    if (!due()) return;
    hand_over();
    announce_if_due();
  }
  void walked(std::uint64_t bytes) override { results_.progress().walked(bytes); }
  // Hands over the rest; at the end of a run (the end message follows).
  void finish() override { hand_over(); }

 protected:
  // Gives the block, and whatever a writer keeps beside it, to the results.
  // True when there was something.
  virtual bool deliver(const Item* items, size_t count) {
    if (count == 0) return false;
    results_.append(items, count);
    return true;
  }

 private:
  bool due() const { return std::chrono::steady_clock::now() - announced_ >= kAnnounce; }
  void hand_over() {
    if (deliver(block_.data(), block_.size())) unannounced_ = true;
    block_.clear();
  }
  void announce_if_due() {
    if (!unannounced_ || !due()) return;
    results_.notice().give();
    announced_ = std::chrono::steady_clock::now();
    unannounced_ = false;
  }

  Results& results_;
  std::vector<Item> block_;
  bool unannounced_ = false;
  std::chrono::steady_clock::time_point announced_{};
};

// The text writer also collects the matched lines, as runs of consecutive
// pairs: long stretches of equal lines cost one record. The stretch still
// growing goes over with each block as far as it has come, so a view sees
// equal lines while a run goes on; it goes on in a record of its own.
class TextWriter : public BlockWriter<TextResults, TextReport, TextSink> {
 public:
  explicit TextWriter(TextResults& results) : BlockWriter(results), results_(results) {}

  void matched(std::uint32_t old_line, std::uint32_t new_line) override {
    if (open_.old_first != kNone && old_line == open_.old_first + open_.count &&
        new_line == open_.new_first + open_.count) {
      ++open_.count;
      return;
    }
    if (open_.count) closed_.push_back(open_);
    open_ = {old_line, new_line, 1};
  }
  void lines(std::shared_ptr<const ImageLines> old_lines, std::shared_ptr<const ImageLines> new_lines) override {
    results_.set_lines(std::move(old_lines), std::move(new_lines));
  }
  void ended(bool complete) override { complete_ = complete; }
  void finish() override {
    BlockWriter::finish();
    results_.end_run(complete_);
  }

 protected:
  bool deliver(const TextReport* reports, size_t count) override {
    if (open_.count) {
      closed_.push_back(open_);
      open_ = {open_.old_first + open_.count, open_.new_first + open_.count, 0};
    }
    if (count == 0 && closed_.empty()) return false;
    results_.hand_over(reports, count, closed_.data(), closed_.size());
    closed_.clear();
    return true;
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  TextResults& results_;
  MatchRun open_{kNone, kNone, 0};
  std::vector<MatchRun> closed_;
  bool complete_ = false;
};
// The hex writer starts a run in the results on the files it is told of, so
// that the rows are read back from them.
class HexWriter : public BlockWriter<HexResults, HexRow, HexSink> {
 public:
  explicit HexWriter(HexResults& results) : BlockWriter(results), results_(results) {}
  void files(const InputFile& old_file, const InputFile& new_file) override {
    std::shared_ptr<const ComparedFile> old_compared = ComparedFile::of(old_file);
    results_.begin_run(old_compared, &old_file == &new_file ? old_compared : ComparedFile::of(new_file));
  }

 private:
  HexResults& results_;
};

}  // namespace engine
