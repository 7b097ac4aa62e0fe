/*
 * Stores the differences of an aligned hex comparison as offsets and lengths and presents them as
 * numbered rows of 16 bytes a side. The worker queues differences under the mutex and gives the
 * notice; the user-interface thread moves the queue into the shown list, which it then uses
 * without a lock. A row number is turned into a difference and a place in it, and the bytes are
 * read from the files that clear() opened, so clear() has to come before a run. A failed read
 * leaves its side blank and is remembered until the next clear().
 */
#include "run/alignedresults.h"

#include "run/format.h"

#include <algorithm>

namespace run {

// The byte spans are ignored because rows are read back from the files later.
void AlignedResults::difference(const engine::AlignedDifference& d, std::span<const unsigned char>,
                                std::span<const unsigned char>) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the limit is tested, so the totals include differences that are dropped.
    counts_.add(d);
    // kept_ is tested and not arrived_.size(), because take_arrived() empties that queue while its
    // differences still use memory.
    if (kept_ < most_kept_) {
      arrived_.push_back(d);
      ++kept_;
    } else
      dropped_ = true;
  }
  // Given after the mutex is released, so a thread it wakes can take the lock at once.
  notice_.give();
}

void AlignedResults::clear(const std::string& old_name, const std::string& new_name) {
  {
    std::lock_guard lock(mutex_);
    arrived_.clear();
    counts_ = {};
    kept_ = 0;
    dropped_ = false;
  }
  shown_.clear();
  // clear() on a vector keeps its capacity; this asks for the memory of a large earlier run to be
  // given back.
  shown_.shrink_to_fit();
  row_starts_.clear();
  row_starts_.shrink_to_fit();
  old_file_ = old_name.empty() ? nullptr : engine::ComparedFile::open(old_name);
  new_file_ = new_name.empty() ? nullptr : engine::ComparedFile::open(new_name);
  old_failed_ = new_failed_ = false;
}

// The failure flags stay set until clear(), so a side that failed once is still reported here even
// if a later read succeeds.
engine::HexResults::Changed AlignedResults::changed() const {
  return {old_failed_ || (old_file_ && old_file_->changed()), new_failed_ || (new_file_ && new_file_->changed())};
}

bool AlignedResults::take_arrived() {
  std::vector<engine::AlignedDifference> taken;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short: the worker can go on queueing while the rows are numbered
    // below.
    taken.swap(arrived_);
  }
  if (taken.empty()) return false;
  // The leading 0 gives row_starts_ one entry more than shown_. Differences of 2 rows and 1 row
  // give 0, 2, 3, and the last entry is the number of rows.
  if (row_starts_.empty()) row_starts_.push_back(0);
  for (const engine::AlignedDifference& d : taken) {
    shown_.push_back(d);
    row_starts_.push_back(row_starts_.back() + static_cast<size_t>(aligned_rows(d)));
  }
  return true;
}

engine::AlignedCounts AlignedResults::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

bool AlignedResults::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

// Needs row < rows(). With starts 0, 2, 3, row 1 finds the entry 2 and steps back to difference 0,
// place 1; row 2 finds the entry 3 and gives difference 1, place 0.
std::pair<size_t, std::uint64_t> AlignedResults::locate(size_t row) const {
  const auto after = std::upper_bound(row_starts_.begin(), row_starts_.end(), row);
  const auto index = static_cast<size_t>(after - row_starts_.begin()) - 1;
  return {index, row - row_starts_[index]};
}

// The binary search relies on the differences being in ascending order of offset in the chosen
// file.
size_t AlignedResults::row_at_offset(std::uint64_t offset, bool new_file) const {
  auto start = [new_file](const engine::AlignedDifference& d) { return new_file ? d.new_offset : d.old_offset; };
  auto length = [new_file](const engine::AlignedDifference& d) { return new_file ? d.new_length : d.old_length; };
  // The first difference that does not end before the offset; one without
  // bytes of this file ends where it stands.
  const auto it = std::partition_point(shown_.begin(), shown_.end(), [&](const engine::AlignedDifference& d) {
    // An empty side counts as one byte long: standing at 100 it is still found for offset 100 and
    // passed over for 101.
    return start(d) + std::max<std::uint64_t>(length(d), 1) <= offset;
  });
  if (it == shown_.end()) return rows();
  const auto index = static_cast<size_t>(it - shown_.begin());
  // An offset in the gap before the difference gives its first row. With start 256 and offset 293,
  // 37 / 16 gives row 2.
  const std::uint64_t within = offset > start(*it) ? (offset - start(*it)) / 16 : 0;
  return row_starts_[index] + static_cast<size_t>(std::min<std::uint64_t>(within, aligned_rows(*it) - 1));
}

// Gives all the bytes asked for or none. The whole length is allocated up front, so callers ask
// for a block at a time.
std::vector<unsigned char> AlignedResults::read(bool old_file, std::uint64_t offset, std::uint64_t length) const {
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  // A side without bytes returns before its file is touched and so cannot be marked as failed.
  if (bytes.empty()) return bytes;
  // A pipe's bytes are gone once compared: its side stays without bytes.
  const engine::ComparedFile* file = (old_file ? old_file_ : new_file_).get();
  if (!file) return {};
  if (!file->read(offset, bytes)) {
    (old_file ? old_failed_ : new_failed_) = true;
    bytes.clear();
  }
  return bytes;
}

AlignedResults::RowBytes AlignedResults::row_bytes(size_t row) const {
  RowBytes out;
  if (row >= rows()) return out;
  const auto [index, within] = locate(row);
  const engine::AlignedDifference& d = shown_[index];
  const std::uint64_t from = 16 * within;
  auto side = [&](bool old_file, std::uint64_t offset, std::uint64_t length, unsigned char* to) {
    // Also keeps the subtraction below from wrapping. With lengths 20 and 5, row 1 starts at byte
    // 16: the old side has 4 bytes and the new side none.
    if (length <= from) return 0u;
    const std::vector<unsigned char> bytes = read(old_file, offset + from, std::min<std::uint64_t>(16, length - from));
    std::copy(bytes.begin(), bytes.end(), to);
    return static_cast<unsigned>(bytes.size());
  };
  out.old_count = side(true, d.old_offset, d.old_length, out.old_bytes);
  out.new_count = side(false, d.new_offset, d.new_length, out.new_bytes);
  return out;
}

// Covers the differences already taken over by take_arrived(); those still queued are not written.
void AlignedResults::write(const std::function<void(std::string_view)>& out) const {
  // A difference's bytes are read a block of rows at a time.
  constexpr std::uint64_t kBlock = 4096 * 16;
  std::string text;
  for (const engine::AlignedDifference& d : shown_) {
    out(aligned_difference_line(d));
    const std::uint64_t rows = aligned_rows(d);
    for (std::uint64_t first = 0; first < rows; first += kBlock / 16) {
      const std::uint64_t from = 16 * first;
      auto part = [&](std::uint64_t length) { return length > from ? std::min(kBlock, length - from) : 0; };
      const std::vector<unsigned char> old_bytes = read(true, d.old_offset + from, part(d.old_length));
      const std::vector<unsigned char> new_bytes = read(false, d.new_offset + from, part(d.new_length));
      // The block is a difference of its own, moved on by `from`, because append_aligned_rows
      // counts its rows from the start of the bytes it is given. If a read failed, the lengths
      // still fix the number of rows and that side stays blank.
      engine::AlignedDifference block = d;
      block.old_offset += from;
      block.new_offset += from;
      block.old_length = part(d.old_length);
      block.new_length = part(d.new_length);
      text.clear();
      append_aligned_rows(text, block, old_bytes, new_bytes, 0, aligned_rows(block));
      out(text);
    }
  }
}

size_t AlignedResults::visit_rows(size_t from, size_t to,
                                  const std::function<bool(size_t, std::string_view)>& visit) const {
  constexpr std::uint64_t kBlockRows = 4096;
  // An end past the last row is cut back, so the result for "never" can be smaller than the `to`
  // passed in.
  to = std::min(to, rows());
  std::string text;
  for (size_t row = from; row < to;) {
    const auto [index, within] = locate(row);
    const engine::AlignedDifference& d = shown_[index];
    // A block stops at the end of its difference, at the block limit or at `to`, whichever comes
    // first. It holds at least one row, so the loop moves on.
    const std::uint64_t count = std::min<std::uint64_t>({kBlockRows, aligned_rows(d) - within, to - row});
    const std::uint64_t from_byte = 16 * within;
    auto part = [&](std::uint64_t length) {
      return length > from_byte ? std::min(16 * count, length - from_byte) : 0;
    };
    engine::AlignedDifference block = d;
    block.old_offset += from_byte;
    block.new_offset += from_byte;
    block.old_length = part(d.old_length);
    block.new_length = part(d.new_length);
    const std::vector<unsigned char> old_bytes = read(true, block.old_offset, block.old_length);
    const std::vector<unsigned char> new_bytes = read(false, block.new_offset, block.new_length);
    text.clear();
    append_aligned_rows(text, block, old_bytes, new_bytes, 0, count);
    std::string_view lines = text;
    for (std::uint64_t k = 0; k < count; ++k, ++row) {
      // Relies on append_aligned_rows writing exactly one line feed per row. The line points into
      // `text`, which the next block overwrites, so `visit` must not hold on to it.
      const size_t end = lines.find('\n');
      if (visit(row, lines.substr(0, end))) return row;
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
  }
  return to;
}

}  // namespace run
