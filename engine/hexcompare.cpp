// Hex comparison over two streams: a window of each file at the same offset,
// equal stretches passed over with memcmp, reported rows copied out whole.
#include "engine/hexcompare.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

// Bytes of each file walked at a time, a multiple of the row: a regular file
// is read in place (mapped), any other into a buffer of this size.
constexpr size_t kWindow = 16 << 20;
constexpr size_t kRowsPerStopCheck = 4096;
// How often the share of the old file walked is published, in rows.
constexpr size_t kRowsPerPublish = 4096;

// One file's window: the bytes from the window's offset, as many as the file
// still had.
class Window {
 public:
  explicit Window(InputFile& file) : file_(file) {}

  // The next window: as many bytes as the file still has, up to its size.
  void fill() {
    if (file_.mappable()) {
      std::span<const char> mapped = ended_ ? std::span<const char>() : file_.map_next(kWindow);
      if (file_.mappable()) {
        data_ = mapped.data();
        filled_ = mapped.size();
        ended_ = filled_ < kWindow;
        return;
      }
    }
    bytes_.resize(kWindow);
    filled_ = 0;
    while (!ended_ && filled_ < kWindow) {
      size_t got = file_.read({bytes_.data() + filled_, kWindow - filled_});
      if (got == 0) ended_ = true;
      filled_ += got;
    }
    data_ = bytes_.data();
  }
  // The same bytes as another window over the same file, which alone reads.
  void mirror(const Window& other) {
    data_ = other.data_;
    filled_ = other.filled_;
  }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(data_); }
  size_t filled() const { return filled_; }
  // The bytes of `row` that lie inside the window, copied to `to`; their count.
  std::uint8_t copy_row(size_t row, unsigned char* to) const {
    const size_t start = 16 * row;
    if (filled_ <= start) return 0;
    const size_t count = std::min<size_t>(16, filled_ - start);
    std::memcpy(to, data() + start, count);
    return static_cast<std::uint8_t>(count);
  }
  const FileProblem& problem() const { return file_.problem(); }
  const InputFile& file() const { return file_; }
  bool shrank() const { return file_.shrank_below_mapping(); }
  void failed() { file_.mapped_bytes_failed(); }

 private:
  InputFile& file_;
  std::vector<char> bytes_;
  const char* data_ = nullptr;
  size_t filled_ = 0;
  bool ended_ = false;
};

class HexRun {
 public:
  HexRun(InputFile& old_file, InputFile& new_file, const HexOptions& options, const std::atomic<bool>& stop,
         HexSink& out)
      : old_(old_file), new_(new_file), same_(&old_file == &new_file), options_(options), stop_(stop), out_(out) {}

  HexOutcome run() {
    HexOutcome outcome;
    out_.files(old_.file(), new_.file());
    std::uint64_t first_row = 0;  // the row at the start of the window
    for (;;) {
      old_.fill();
      if (same_)
        new_.mirror(old_);
      else
        new_.fill();
      if (old_.problem() || new_.problem()) break;
      old_bytes_ += old_.filled();
      const size_t longer = std::max(old_.filled(), new_.filled());
      bool walked = false;
      if (!without_bus_error([&] { walked = walk_window(first_row, (longer + 15) / 16); })) {
        name_the_failed_file();
        break;
      }
      if (!walked) break;
      if (longer < kWindow) {
        // Where the longer file ends on a row's end, the row behind it lies
        // wholly past both ends, and is the last row.
        if (longer % 16 == 0) add_row(first_row + longer / 16);
        break;
      }
      first_row += kWindow / 16;
    }
    outcome.stopped = stop_.load();
    if (!outcome.stopped) out_.walked(old_bytes_);
    const PairProblem pair = problem_of(old_.file(), new_.file());
    outcome.problem = pair.problem;
    outcome.old_file = pair.old_file;
    outcome.verdict = differs_ ? Verdict::differ : Verdict::same;
    out_.finish();
    return outcome;
  }

 private:
  // A bus error while the windows were read: the file that shrank under its
  // window is the one that failed; when neither did (a device failed), both.
  void name_the_failed_file() {
    const bool old_shrank = old_.shrank();
    const bool new_shrank = !same_ && new_.shrank();
    if (old_shrank || !new_shrank) old_.failed();
    if (!same_ && (new_shrank || !old_shrank)) new_.failed();
  }

  // Walks the rows of the current windows; false at a stop request.
  bool walk_window(std::uint64_t first_row, size_t rows) {
    const size_t full = std::min(old_.filled(), new_.filled()) / 16;  // rows inside both files
    size_t row = 0;
    size_t next_published = 0;
    while (row < rows) {
      if (stop_) return false;
      if (row >= next_published) {
        out_.walked(std::min<std::uint64_t>(16 * (first_row + row), old_bytes_));
        next_published = row + kRowsPerPublish;
      }
      if (options_.show_all || row >= full) {
        add_row_at(first_row, row);
        ++row;
        continue;
      }
      const size_t end = std::min(full, row + kRowsPerStopCheck);
      row = first_differing(row, end);
      if (row < end) {
        add_row_at(first_row, row);
        ++row;
      } else {
        out_.tick();
      }
    }
    return true;
  }

  // The first row from `row` to `end` whose bytes differ; `end` when none.
  size_t first_differing(size_t row, size_t end) const {
    if (same_) return end;
    const unsigned char* a = old_.data();
    const unsigned char* b = new_.data();
    if (std::memcmp(a + 16 * row, b + 16 * row, 16 * (end - row)) == 0) return end;
    while (std::memcmp(a + 16 * row, b + 16 * row, 16) == 0) ++row;
    return row;
  }

  void add_row_at(std::uint64_t first_row, size_t row) {
    HexRow r;
    r.row = first_row + row;
    r.old_count = old_.copy_row(row, r.old_bytes);
    r.new_count = new_.copy_row(row, r.new_bytes);
    add(r);
  }
  void add_row(std::uint64_t row) {
    HexRow r;
    r.row = row;
    add(r);
  }
  void add(const HexRow& r) {
    if (r.differs()) differs_ = true;
    out_.add(r);
  }

  Window old_;
  Window new_;
  const bool same_;  // one file under two names: read once, its window mirrored
  const HexOptions& options_;
  const std::atomic<bool>& stop_;
  HexSink& out_;
  bool differs_ = false;
  std::uint64_t old_bytes_ = 0;  // of the old file, in the windows filled so far
};

}  // namespace

HexOutcome compare_hex(InputFile& old_file, InputFile& new_file, const HexOptions& options,
                       const std::atomic<bool>& stop, HexSink& out) {
  return HexRun(old_file, new_file, options, stop, out).run();
}

}  // namespace engine
