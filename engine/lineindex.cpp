// The table of one file's lines by their classes.
#include "engine/lineindex.h"

#include <limits>

// Fills the table in two steps: a pass from the last line back, so that each line can take over
// its successor's answer, then a counting sort by class number, which first_stop searches.
std::optional<LineIndex> LineIndex::build(std::span<const std::uint32_t> ids, std::uint32_t classes) {
  constexpr size_t kMost = std::numeric_limits<std::uint32_t>::max() - 1;
  if (ids.size() > kMost) return std::nullopt;
  const auto lines = static_cast<std::uint32_t>(ids.size());
  LineIndex index;
  index.next_blank_.resize(size_t{lines} + 1);
  index.next_blank_[lines] = lines;
  for (std::uint32_t line = lines; line-- > 0;)
    index.next_blank_[line] = ids[line] & kBlankClass ? line : index.next_blank_[line + 1];

  // A counting sort by class: each class's lines stay in file order.
  index.class_start_.assign(size_t{classes} + 1, 0);
  // Counted one place up, so that the running sum turns counts into starts: lines of classes 0, 1,
  // 0 count as 0, 2, 1 and become 0, 2, 3.
  for (const std::uint32_t id : ids) ++index.class_start_[(id & ~kBlankClass) + 1];
  for (size_t c = 1; c < index.class_start_.size(); ++c) index.class_start_[c] += index.class_start_[c - 1];
  index.by_class_.resize(lines);
  std::vector<std::uint32_t> next(index.class_start_.begin(), index.class_start_.end() - 1);
  for (std::uint32_t line = 0; line < lines; ++line) index.by_class_[next[ids[line] & ~kBlankClass]++] = line;
  return index;
}
