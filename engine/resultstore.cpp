/*
 * Stores what text and hex comparisons find and rebuilds it for display on demand. Both stores
 * grow by appending and are divided into runs, each run known by the index of its first entry, so
 * a binary search leads from an entry to its run and so to its files. A text report holds an
 * offset into its run's image, from which the line is read. Hex rows are held as ranges of row
 * numbers, and their bytes come from the run's file or, where there is none, from copies. A run
 * has to begin before its entries are added, and a mutex guards the run lists, as readers may look
 * while a comparison still appends.
 */
#include "engine/resultstore.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

// A line number as "%.4u" writes it: in decimal, zero-padded on the left to
// at least four digits. Writes at most 10 bytes from `to`; returns their end.
char* put_number(char* to, std::uint32_t number) {
  // Ten bytes hold the largest 32-bit number, 4294967295, so the conversion cannot run out of
  // room. Smaller numbers are padded below: 42 becomes 0042.
  if (number >= 10000) return std::to_chars(to, to + 10, number).ptr;
  to[0] = static_cast<char>('0' + number / 1000);
  to[1] = static_cast<char>('0' + number / 100 % 10);
  to[2] = static_cast<char>('0' + number / 10 % 10);
  to[3] = static_cast<char>('0' + number % 10);
  return to + 4;
}

}  // namespace

std::string_view without_end_mark(const char* text, size_t length) {
  // Takes off one carriage return at most. The length is tested first, so that an empty text is
  // not read before its start.
  return {text, length && text[length - 1] == '\r' ? length - 1 : length};
}

std::string format_text_report(const TextReport& report, const char* text) {
  std::string out;
  out.reserve(std::strlen(text) + 16);
  append_text_report(out, report, text);
  return out;
}

void append_text_report(std::string& out, const TextReport& report, const char* text) {
  // The numbers and marks before the line, made here and added at once.
  char head[32];
  char* end = head;
  switch (report.report_kind()) {
    case ReportKind::equal:
      end = put_number(end, report.old_line);
      *end++ = '/';
      end = put_number(end, report.new_line);
      *end++ = ' ';
      break;
    case ReportKind::deleted:
      end = std::copy_n("Del(#", 5, end);
      end = put_number(end, report.old_line);
      end = std::copy_n(") ", 2, end);
      break;
    case ReportKind::inserted:
      end = std::copy_n("Ins(#", 5, end);
      end = put_number(end, report.new_line);
      end = std::copy_n(") ", 2, end);
      break;
  }
  out.append(head, static_cast<size_t>(end - head));
  out.append(without_end_mark(text, std::strlen(text)));
  out += ' ';
}

ImageLines::ImageLines(const char* start, std::uint64_t length) {
  const char* const end = start + length;
  std::uint64_t lines = 0;
  for (const char* at = start; at < end; at = next(at), ++lines) {
    // Tested only when one more line begins, so an image of exactly 4294967295 lines still passes
    // and its count fits lines_.
    if (lines == ~std::uint32_t{0}) throw std::bad_alloc();  // more lines than numbers
    // Only the offset of every kStride-th line is stored; start_of walks the rest of the way from
    // there.
    if (lines % kStride == 0) every_.push_back(static_cast<std::uint64_t>(at - start));
  }
  lines_ = static_cast<std::uint32_t>(lines);
}

void ImageLines::set_kept(std::vector<std::uint32_t> numbers, std::uint32_t file_lines) {
  // The numbers must ascend, since image_line searches them by halves. From here on image_line
  // takes its argument for a line number of the file, no longer of the image.
  kept_ = std::move(numbers);
  taken_out_ = true;
  file_lines_ = file_lines;
}

std::optional<std::uint32_t> ImageLines::image_line(std::uint32_t line) const {
  if (!taken_out_) return line < lines_ ? std::optional(line) : std::nullopt;
  auto it = std::lower_bound(kept_.begin(), kept_.end(), line);
  if (it == kept_.end() || *it != line) return std::nullopt;
  return static_cast<std::uint32_t>(it - kept_.begin());
}

const char* ImageLines::start_of(const char* start, std::uint32_t line) const {
  // The line counts within the image and must be below lines_; a file's line number goes through
  // image_line first. At most kStride - 1 steps follow the jump.
  const char* at = start + every_[line / kStride];
  for (std::uint32_t i = 0; i < line % kStride; ++i) at = next(at);
  return at;
}

void TextResults::begin_run(std::shared_ptr<const Image> old_image, std::shared_ptr<const Image> new_image) {
  std::lock_guard lock(runs_mutex_);
  // The present sizes become the run's first indexes, so this has to come before the run's first
  // report or match is added. It also fixes where the run before it ends.
  runs_.push_back({reports_.size(), matches_.size(), std::move(old_image), std::move(new_image), {}, {}});
}

void TextResults::set_lines(std::shared_ptr<const ImageLines> old_lines, std::shared_ptr<const ImageLines> new_lines) {
  std::lock_guard lock(runs_mutex_);
  if (runs_.empty()) return;
  runs_.back().old_lines = std::move(old_lines);
  runs_.back().new_lines = std::move(new_lines);
}

void TextResults::end_run(bool complete) {
  std::lock_guard lock(runs_mutex_);
  if (runs_.empty()) return;
  runs_.back().ended = true;
  runs_.back().complete = complete;
}

size_t TextResults::runs() const {
  std::lock_guard lock(runs_mutex_);
  return runs_.size();
}

TextResults::RunFacts TextResults::run_facts(size_t run) const {
  RunFacts facts;
  std::lock_guard lock(runs_mutex_);
  // A run that does not exist yields the default facts, not an error.
  if (run >= runs_.size()) return facts;
  const Run& r = runs_[run];
  facts.ended = r.ended;
  facts.complete = r.complete;
  facts.first_report = r.first_report;
  facts.first_match = r.first_match;
  // Read after `ended`: once a run has ended, everything it found is there.
  // The writer hands over a block's reports and matches under this lock, so
  // the two counts belong to the same moment of the run.
  const bool last = run + 1 == runs_.size();
  // A run stores no end of its own: it reaches to the next run's start, or, for the last one, to
  // whatever has been added so far.
  facts.end_match = last ? matches_.size() : runs_[run + 1].first_match;
  facts.end_report = last ? reports_.size() : runs_[run + 1].first_report;
  // The shared pointers are copied, so the images and line tables outlive a clear() for as long as
  // the caller holds the facts.
  facts.old_image = r.old_image;
  facts.new_image = r.new_image;
  facts.old_lines = r.old_lines;
  facts.new_lines = r.new_lines;
  return facts;
}

void TextResults::hand_over(const TextReport* reports, size_t report_count, const MatchRun* runs,
                            size_t run_count) {
  std::lock_guard lock(runs_mutex_);
  if (report_count > 0) append(reports, report_count);
  if (run_count > 0) append_matches(runs, run_count);
}

void TextResults::append(const TextReport* reports, size_t count) {
  reports_.append(reports, count);
  // Counted here first, so that each shared total is changed once a block and not once a report.
  // The kind serves as index and must be 0, 1 or 2.
  std::uint64_t by_kind[3] = {};
  for (size_t i = 0; i < count; ++i) ++by_kind[reports[i].kind];
  equal_ += by_kind[static_cast<int>(ReportKind::equal)];
  deleted_ += by_kind[static_cast<int>(ReportKind::deleted)];
  inserted_ += by_kind[static_cast<int>(ReportKind::inserted)];
}

// The three totals are loaded one after another, so while a block is being added they may belong
// to different moments.
TextResults::Counts TextResults::counts() const { return {deleted_.load(), inserted_.load(), equal_.load()}; }

const TextResults::Run& TextResults::run_of(size_t index) const {
  // Finds the first run that starts after the index and steps back one. Of runs that start at the
  // same index the last is taken, which passes over empty ones: with starts 0, 5 and 5, index 5
  // belongs to the third. The caller holds runs_mutex_, and some run must start at or before the
  // index.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                [](size_t i, const Run& run) { return i < run.first_report; });
  return *std::prev(after);
}

std::string TextResults::text(size_t index) const {
  TextReport report;
  const char* line = nullptr;
  // The index must name a report already held, as the returned count is not looked at.
  report_lines(index, &report, &line, 1);
  return format_text_report(report, line);
}

Encoding TextResults::encoding(size_t index) const {
  const TextReport report = reports_.at(index);
  std::lock_guard lock(runs_mutex_);
  const Run& run = run_of(index);
  // Only an inserted line is read from the new image; equal and deleted lines come from the old
  // one.
  return (report.report_kind() == ReportKind::inserted ? *run.new_image : *run.old_image).encoding;
}

std::string TextResults::line_text(size_t index, size_t most) const {
  TextReport report;
  const char* line = nullptr;
  report_lines(index, &report, &line, 1);
  // One byte more than asked for tells a longer line from one that just fits; SIZE_MAX is left
  // alone, as adding one would wrap to 0. With a limit of 3, "abcd" is cut to "abc", while "ab"
  // with its carriage return fits and loses only that mark.
  const size_t length = strnlen(line, most == SIZE_MAX ? most : most + 1);
  if (length > most) return std::string(line, most);
  return std::string(without_end_mark(line, length));
}

size_t TextResults::report_lines(size_t from, TextReport* out, const char** lines, size_t count) const {
  // The count shrinks to what was really read, and only that many lines are filled in. The
  // pointers lead into the runs' images and hold only while something keeps those alive.
  count = reports_.read(from, out, count);
  std::lock_guard lock(runs_mutex_);
  for (size_t i = 0; i < count;) {
    // The reports read that belong to the run of report from + i.
    const Run& run = run_of(from + i);
    // The run's place in the vector follows from its address, as run_of returns a reference into
    // runs_.
    const size_t next = static_cast<size_t>(&run - runs_.data()) + 1;
    // Counted from `from`, like i: reading 20 reports from 90 with the next run starting at 100
    // gives 10, and the other ten take the next run's images. The next run starts after report
    // from + i, so each round moves on.
    const size_t run_end = next == runs_.size() ? count : std::min(count, runs_[next].first_report - from);
    const char* const old_start = run.old_image ? run.old_image->start() : nullptr;
    const char* const new_start = run.new_image ? run.new_image->start() : nullptr;
    for (; i < run_end; ++i)
      lines[i] = (out[i].report_kind() == ReportKind::inserted ? new_start : old_start) + out[i].offset;
  }
  return count;
}

void TextResults::clear() {
  reports_.clear();
  matches_.clear();
  deleted_ = inserted_ = equal_ = 0;
  std::lock_guard lock(runs_mutex_);
  // Drops the store's hold on the images; line pointers handed out earlier stay good only where
  // the caller holds the image too.
  runs_.clear();
  shown_ = 0;
  ++clears_;
}

bool HexRow::differs() const {
  // The counts are compared first, so that one length serves both sides in the comparison of
  // bytes.
  return old_count != new_count || std::memcmp(old_bytes, new_bytes, old_count) != 0;
}

std::uint16_t HexRow::differing_mask() const {
  std::uint16_t mask = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const bool in_old = i < old_count, in_new = i < new_count;
    // A column that only one side has counts as differing: with 4 old bytes, 6 new ones and the
    // first four alike, bits 4 and 5 are set, 0x30.
    if (in_old != in_new || (in_old && old_bytes[i] != new_bytes[i])) mask |= static_cast<std::uint16_t>(1u << i);
  }
  return mask;
}

namespace {

// The bytes that differ in eight bytes at once: those whose xor is not zero.
unsigned nonzero_bytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  // Adding 0x7F to a byte's low seven bits sets its high bit unless they are all zero, and cannot
  // carry into the next byte, as the sum is at most 0xFE. Or-ing x brings in the byte's own high
  // bit. After the inversion only zero bytes keep a bit, 0x80, so for x = 0x0100 seven bits are
  // left and the result is 1.
  const std::uint64_t zero_high_bits = ~(((x & kLow7) + kLow7) | x | kLow7);
  return 8 - static_cast<unsigned>(std::popcount(zero_high_bits));
}

// Counted word-wise for full rows: a run with every row shown hands over
// millions of them.
std::uint64_t differing_count(const HexRow& r) {
  if (r.old_count != 16 || r.new_count != 16) return static_cast<std::uint64_t>(std::popcount(r.differing_mask()));
  std::uint64_t a[2], b[2];
  // Copied into words, so the rows' bytes need no alignment. Byte order does not matter, as bytes
  // are only counted.
  std::memcpy(a, r.old_bytes, 16);
  std::memcpy(b, r.new_bytes, 16);
  return nonzero_bytes(a[0] ^ b[0]) + nonzero_bytes(a[1] ^ b[1]);
}

}  // namespace

void HexResults::begin_run(std::shared_ptr<const ComparedFile> old_file,
                           std::shared_ptr<const ComparedFile> new_file) {
  // size() locks mutex_ itself, so the run is put together before the lock below is taken.
  Run run{size(), {}, {}};
  run.old_side.file = std::move(old_file);
  run.old_side.kept_first = old_kept_.size();
  run.new_side.file = std::move(new_file);
  run.new_side.kept_first = new_kept_.size();
  std::lock_guard lock(mutex_);
  runs_.push_back(std::move(run));
}

// Keeps one file's bytes of the rows, for a file that cannot be read again:
// those of the rows up to the one its end lies in.
void HexResults::keep(Side& side, ChunkedLog<KeptBytes>& log, const HexRow* rows, size_t count, bool old_file) {
  // A side with a file needs no copies, since read_side fetches its bytes again.
  if (side.file || side.ended) return;
  std::vector<KeptBytes> kept;
  bool ended = false;
  for (size_t i = 0; i < count && !ended; ++i) {
    KeptBytes k;
    std::memcpy(k.bytes, old_file ? rows[i].old_bytes : rows[i].new_bytes, 16);
    k.count = old_file ? rows[i].old_count : rows[i].new_count;
    kept.push_back(k);
    // A short row marks the file's end and is itself still kept: of rows with 16, 16, 5, 0 and 0
    // bytes the first three are stored, and the others read back as empty.
    ended = k.count < 16 && !side.keeps_every_row;
  }
  log.append(kept.data(), kept.size());
  // Readers copy the run under the lock.
  std::lock_guard lock(mutex_);
  side.kept += kept.size();
  side.ended = ended;
}

void HexResults::append(const HexRow* rows, size_t count) {
  Run* run;
  {
    std::lock_guard lock(mutex_);
    if (runs_.empty()) {
      // Rows that come with no run begun get a run without files. size_ is read directly, as the
      // lock is already held.
      Run kept{size_, {}, {}};
      kept.old_side = {nullptr, old_kept_.size(), 0, true, false};
      kept.new_side = {nullptr, new_kept_.size(), 0, true, false};
      runs_.push_back(kept);
    }
    run = &runs_.back();
  }
  std::vector<Range> fresh;
  std::uint64_t next = next_row_;
  std::uint64_t differing = 0;
  const size_t first_index = size();
  for (size_t i = 0; i < count; ++i) {
    const HexRow& r = rows[i];
    differing += differing_count(r);
    // A range opens wherever a row number does not follow the one before: rows 5, 6 and 9, added
    // first, give ranges at index 0 from row 5 and at index 2 from row 9.
    if (r.row != next) fresh.push_back({first_index + i, r.row});
    next = r.row + 1;
  }
  // Room for the new ranges first, so that the rows and their ranges are
  // kept together or not at all; grown by half, not to the exact size, or
  // every block with a range would move them all.
  {
    std::lock_guard lock(mutex_);
    if (ranges_.capacity() < ranges_.size() + fresh.size())
      ranges_.reserve(std::max(ranges_.size() + fresh.size(), ranges_.capacity() * 3 / 2));
  }
  // Only this thread appends: the run stays where it is.
  keep(run->old_side, old_kept_, rows, count, true);
  keep(run->new_side, new_kept_, rows, count, false);
  std::lock_guard lock(mutex_);
  // The room was reserved above, so this moves nothing. The size grows only after the bytes are
  // kept, so a reader finds both range and bytes for each index below it.
  ranges_.insert(ranges_.end(), fresh.begin(), fresh.end());
  size_ += count;
  next_row_ = next;
  differing_bytes_ += differing;
}

size_t HexResults::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

HexRow HexResults::row(size_t index) const {
  HexRow r;
  // Past the end nothing is written, and the caller gets a default row.
  rows(index, &r, 1);
  return r;
}

size_t HexResults::row_numbers(size_t from, std::uint64_t* out, size_t count) const {
  std::lock_guard lock(mutex_);
  if (from >= size_) return 0;
  count = std::min(count, size_ - from);
  auto range = std::prev(std::upper_bound(ranges_.begin(), ranges_.end(), from,
                                          [](size_t i, const Range& r) { return i < r.first_index; }));
  for (size_t i = 0; i < count; ++i) {
    const size_t index = from + i;
    // One step is enough, as each range holds at least one row. With ranges at index 0 from row 5
    // and at index 2 from row 9, index 3 is row 10.
    if (std::next(range) != ranges_.end() && std::next(range)->first_index <= index) ++range;
    out[i] = range->first_row + (index - range->first_index);
  }
  return count;
}

size_t HexResults::rows(size_t from, HexRow* out, size_t count) const {
  std::vector<std::uint64_t> numbers(count);
  count = row_numbers(from, numbers.data(), count);
  if (count == 0) return 0;
  for (size_t i = 0; i < count; ++i) out[i] = HexRow{.row = numbers[i]};
  // The runs the rows belong to, copied: a run's file stays open while read.
  std::vector<Run> runs;
  {
    std::lock_guard lock(mutex_);
    auto run = std::prev(std::upper_bound(runs_.begin(), runs_.end(), from,
                                          [](size_t i, const Run& r) { return i < r.first_index; }));
    for (; run != runs_.end() && run->first_index < from + count; ++run) runs.push_back(*run);
  }
  for (size_t k = 0; k < runs.size(); ++k) {
    // Each run fills its own part of the output: for 10 rows from index 8, with runs starting at 0
    // and 12, the first fills 8 to 11 and the second 12 to 17. The lock is released by now, so
    // reading files does not hold up the appending thread.
    const size_t first = std::max(from, runs[k].first_index);
    const size_t end = k + 1 < runs.size() ? runs[k + 1].first_index : from + count;
    for (const bool old_file : {true, false}) fill_side(runs[k], old_file, out + (first - from), first, end - first);
  }
  return count;
}

void HexResults::fill_side(const Run& run, bool old_file, HexRow* rows, size_t from, size_t count) const {
  const Side& side = old_file ? run.old_side : run.new_side;
  if (side.file) {
    read_side(*side.file, old_file, rows, count);
    return;
  }
  const size_t within = from - run.first_index;
  // Compared before subtracting, as the difference would wrap for rows beyond those kept. Such
  // rows are left without bytes.
  const size_t kept = side.kept > within ? std::min(count, side.kept - within) : 0;
  std::vector<KeptBytes> bytes(kept);
  const ChunkedLog<KeptBytes>& log = old_file ? old_kept_ : new_kept_;
  const size_t got = log.read(side.kept_first + within, bytes.data(), kept);
  for (size_t i = 0; i < got; ++i) {
    std::memcpy(old_file ? rows[i].old_bytes : rows[i].new_bytes, bytes[i].bytes, 16);
    (old_file ? rows[i].old_count : rows[i].new_count) = bytes[i].count;
  }
}

// Reads a file's bytes of the rows, a stretch of consecutive rows at a time.
void HexResults::read_side(const ComparedFile& file, bool old_file, HexRow* rows, size_t count) const {
  std::vector<unsigned char> bytes;
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && rows[end].row == rows[end - 1].row + 1) ++end;
    const std::uint64_t offset = rows[first].offset();
    // Cut at the file's end: three rows from offset 80 of a 100-byte file ask for 48 bytes but
    // read 20, which the loop below deals out as 16, 4 and 0.
    const std::uint64_t length =
        offset < file.length() ? std::min<std::uint64_t>(16 * (end - first), file.length() - offset) : 0;
    bytes.resize(static_cast<size_t>(length));
    if (length && !file.read(offset, bytes)) {
      (old_file ? old_failed_ : new_failed_) = true;
      // Stretches read before this one keep their bytes; the flag stays set until clear() and
      // makes changed() report the file.
      return;  // the rows keep no bytes of it
    }
    for (size_t i = first; i < end; ++i) {
      const std::uint64_t at = rows[i].offset() - offset;
      const auto n = static_cast<std::uint8_t>(at < length ? std::min<std::uint64_t>(16, length - at) : 0);
      if (n) std::memcpy(old_file ? rows[i].old_bytes : rows[i].new_bytes, bytes.data() + at, n);
      (old_file ? rows[i].old_count : rows[i].new_count) = n;
    }
    first = end;
  }
}

HexResults::Changed HexResults::changed() const {
  // A failed read counts as a change. Once a side is known to have changed, its files in further
  // runs are not asked.
  Changed changed{old_failed_.load(), new_failed_.load()};
  std::lock_guard lock(mutex_);
  for (const Run& run : runs_) {
    if (!changed.old_file && run.old_side.file) changed.old_file = run.old_side.file->changed();
    if (!changed.new_file && run.new_side.file) changed.new_file = run.new_side.file->changed();
  }
  return changed;
}

void HexResults::clear() {
  old_kept_.clear();
  new_kept_.clear();
  std::lock_guard lock(mutex_);
  size_ = 0;
  ranges_.clear();
  runs_.clear();
  // The highest number, so that the next row added does not seem to follow on and opens a range at
  // index 0, which row_numbers relies on finding.
  next_row_ = ~std::uint64_t{0};
  differing_bytes_ = 0;
  old_failed_ = false;
  new_failed_ = false;
  shown_ = 0;
}

}  // namespace engine
