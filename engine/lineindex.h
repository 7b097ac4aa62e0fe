// A table of the lines of one split image, for the text comparison's
// look-ahead: where each line starts, the next blank line from any line on,
// and the lines grouped by a hash of their text as the comparison sees it, so
// that a look-ahead over the whole file is answered in a few steps (in
// logarithmic time at worst) instead of by walking it line by line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class LineIndex {
 public:
  // The hash of a line's text under the comparison's options: lines that
  // compare equal must have the same hash.
  using HashOf = std::function<std::uint32_t(const char* text, size_t length)>;
  // The comparison's blank test.
  using IsBlank = std::function<bool(const char* text, size_t length)>;

  // Indexes the lines of a split image from `start` on: each line's text ends
  // at the next NUL byte and the next line starts behind it, as long as the
  // line starts before `end` (the file's last byte). Nothing (and nothing
  // allocated) when the file holds more lines than a 32-bit number counts.
  // Throws std::bad_alloc when the table cannot be had.
  static std::optional<LineIndex> build(char* start, const char* end, const HashOf& hash_of,
                                         const IsBlank& is_blank);

  size_t lines() const { return positions_.size() - 1; }
  // Where a line starts; position(lines()) is where the lines end: the first
  // position, at or after `end`, that has no line.
  char* position(size_t line) const { return positions_[line]; }
  // The length of a line's text.
  size_t length(size_t line) const { return static_cast<size_t>(positions_[line + 1] - positions_[line]) - 1; }
  // The number of the line that starts at `position` (a line start, or
  // position(lines())); `hint` is tried first.
  size_t line_at(const char* position, size_t hint) const;

  // The first blank line at or after `from`; lines() when there is none.
  size_t next_blank(size_t from) const { return next_blank_[from]; }

  // Where a look-ahead from line `from` for a text of hash `hash` stops: at
  // the first line at or after `from` that is blank, or whose hash is `hash`
  // and which `equal(line)` finds equal to the text, whichever comes first;
  // lines() when there is neither. `equal` is asked only about lines before
  // the next blank line, in order, and only while it answers false.
  template <class Equal>
  size_t first_stop(size_t from, std::uint32_t hash, Equal equal) const {
    const size_t bound = next_blank_[from];
    const size_t bucket = bucket_of(hash);
    const auto begin = by_hash_.begin() + bucket_start_[bucket];
    const auto end = by_hash_.begin() + bucket_start_[bucket + 1];
    const std::uint64_t first = std::uint64_t{hash} << 32 | from;
    for (auto it = std::lower_bound(begin, end, first); it != end && (*it >> 32) == hash; ++it) {
      const size_t line = static_cast<size_t>(*it & 0xFFFFFFFFu);
      if (line >= bound) break;
      if (equal(line)) return line;
    }
    return bound;
  }

  // Bytes the table holds for each line, at most: its position, its next
  // blank line, its entry by hash, and half a bucket start.
  static constexpr size_t kBytesPerLine =
      sizeof(char*) + sizeof(std::uint32_t) + sizeof(std::uint64_t) + sizeof(std::uint32_t) / 2;

 private:
  LineIndex() = default;
  size_t bucket_of(std::uint32_t hash) const { return static_cast<size_t>(std::uint64_t{hash} >> bucket_shift_); }

  std::vector<char*> positions_;           // lines() + 1
  std::vector<std::uint32_t> next_blank_;  // lines() + 1: the first blank line at or after each
  std::vector<std::uint64_t> by_hash_;     // lines(): hash << 32 | line, sorted
  // by_hash_ cut by the leading bits of the hash into buckets, half as many
  // as there are lines (rounded down to a power of 2): the entries whose hash
  // leads with bits b are by_hash_[bucket_start_[b] .. bucket_start_[b + 1]),
  // so that a look-up searches one bucket of a few entries, not the table.
  std::vector<std::uint32_t> bucket_start_;
  unsigned bucket_shift_ = 32;
};
