// A table of one file's lines by their classes, for the text comparison's
// look-ahead: the next blank line from any line on, and the lines of each
// class in order, so that a look-ahead over the whole file is answered in a
// few steps (in logarithmic time at worst) instead of by walking it line by
// line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A line's class id as the look-ahead reads it: the class's number, with this
// bit set when the class's lines are blank, so that a scan tells a blank line
// by its id alone. Class numbers stay below it.
inline constexpr std::uint32_t kBlankClass = std::uint32_t{1} << 31;

class LineIndex {
 public:
  // Indexes lines by their class ids (kBlankClass set on those of blank
  // classes, the numbers below `classes`). Nothing (and nothing allocated)
  // when there are more lines than a 32-bit number counts. Throws
  // std::bad_alloc when the table cannot be had.
  static std::optional<LineIndex> build(std::span<const std::uint32_t> ids, std::uint32_t classes);

  size_t lines() const { return next_blank_.size() - 1; }

  // The first blank line at or after `from`; lines() when there is none.
  size_t next_blank(size_t from) const { return next_blank_[from]; }

  // Where a look-ahead from line `from` for a line of class `id` stops: at the
  // first line at or after `from` that is blank or of that class, whichever
  // comes first; lines() when there is neither.
  size_t first_stop(size_t from, std::uint32_t id) const {
    const size_t bound = next_blank_[from];
    const std::uint32_t number = id & ~kBlankClass;
    const auto begin = by_class_.begin() + class_start_[number];
    const auto end = by_class_.begin() + class_start_[number + 1];
    const auto it = std::lower_bound(begin, end, static_cast<std::uint32_t>(from));
    return it != end && *it < bound ? *it : bound;
  }

  // Bytes the table holds for each line, besides 4 a class: its next blank
  // line and its entry by class.
  static constexpr size_t kBytesPerLine = 2 * sizeof(std::uint32_t);

 private:
  LineIndex() = default;

  std::vector<std::uint32_t> next_blank_;   // lines() + 1: the first blank line at or after each
  std::vector<std::uint32_t> by_class_;     // lines(): line numbers, grouped by class, ascending in each
  std::vector<std::uint32_t> class_start_;  // classes + 1: where each class's lines start in by_class_
};
