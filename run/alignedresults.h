// An aligned hex run's differences as the window shows and prints them: their
// offsets and lengths only, the bytes read back from the files when a row is
// shown or printed, so that a long insertion costs no more than a short one.
#pragma once

#include "engine/hexalign.h"
#include "engine/resultstore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace run {

class AlignedResults : public engine::AlignedSink {
 public:
  // The differences kept at most (about 40 bytes each); the counts go on past them.
  static constexpr size_t kMostKept = size_t{1} << 20;
  explicit AlignedResults(size_t most_kept = kMostKept) : most_kept_(most_kept) {}

  // Called by the run's worker.
  void difference(const engine::AlignedDifference& d, std::span<const unsigned char>,
                  std::span<const unsigned char>) override;

  // The rest on the user-interface thread. Empties the store for a run of
  // these files, which it holds open from now on to read the rows from.
  void clear(const std::string& old_name = {}, const std::string& new_name = {});
  // Whether a file has changed since the run (or could not be read): its
  // side of the rows has no bytes.
  engine::HexResults::Changed changed() const;
  // The differences the worker has found since the last call join those shown;
  // true when there were any.
  bool take_arrived();
  // Every difference found so far, also those past kMostKept.
  engine::AlignedCounts counts() const;
  // Differences were found that are not kept.
  bool dropped() const;
  // Given by the worker when differences have arrived, as the other stores give theirs.
  engine::Notice& notice() { return notice_; }

  // The rows shown: each difference's rows of 16 bytes of each side.
  size_t rows() const { return row_starts_.empty() ? 0 : row_starts_.back(); }
  size_t differences() const { return shown_.size(); }
  const engine::AlignedDifference& difference_at(size_t index) const { return shown_[index]; }
  size_t first_row(size_t index) const { return row_starts_[index]; }
  // The difference a row belongs to, and the row's place in it.
  std::pair<size_t, std::uint64_t> locate(size_t row) const;
  // The first row at or after an offset of the old file, or of the new file;
  // `rows()` when none.
  size_t row_at_old_offset(std::uint64_t offset) const { return row_at_offset(offset, false); }
  size_t row_at_offset(std::uint64_t offset, bool new_file) const;

  // One row's bytes of each side, read from the files; a side the row has no
  // bytes of (or whose file has changed or cannot be read) has none.
  struct RowBytes {
    unsigned char old_bytes[16] = {}, new_bytes[16] = {};
    unsigned old_count = 0, new_count = 0;
  };
  RowBytes row_bytes(size_t row) const;
  // Every shown difference as batch mode writes it, a difference at a time.
  void write(const std::function<void(std::string_view)>& out) const;
  // Rows [from, to) each as batch mode writes it, without its line feed, read
  // from the files a block at a time, until `visit` answers true: that row,
  // or `to` when it never does.
  size_t visit_rows(size_t from, size_t to, const std::function<bool(size_t row, std::string_view line)>& visit) const;

 private:
  std::vector<unsigned char> read(bool old_file, std::uint64_t offset, std::uint64_t length) const;

  mutable std::mutex mutex_;  // guards arrived_, counts_, kept_ and dropped_
  std::vector<engine::AlignedDifference> arrived_;
  engine::AlignedCounts counts_;
  size_t most_kept_;
  size_t kept_ = 0;  // arrived and shown
  bool dropped_ = false;
  engine::Notice notice_;

  std::vector<engine::AlignedDifference> shown_;
  std::vector<size_t> row_starts_;  // each shown difference's first row, then the rows there are
  // The files as they were when the run started; null for one that is no
  // regular file (a pipe cannot be read again).
  std::shared_ptr<const engine::ComparedFile> old_file_, new_file_;
  mutable bool old_failed_ = false, new_failed_ = false;
};

}  // namespace run
