// The table of lines of a split image.
#include "engine/lineindex.h"

#include <cstring>
#include <limits>

namespace {

// About two lines to a bucket: the bucket table stays small (2 bytes a line)
// and a look-up still searches only a few entries.
constexpr size_t kLinesPerBucket = 2;

// The number of lines that start before `end`, or nothing when there are too
// many to be numbered in 32 bits (the table's entries hold line numbers).
std::optional<size_t> count_lines(const char* start, const char* end) {
  constexpr size_t kMost = std::numeric_limits<std::uint32_t>::max() - 1;
  size_t lines = 0;
  for (const char* position = start; position < end; position += std::strlen(position) + 1)
    if (++lines > kMost) return std::nullopt;
  return lines;
}

// Buckets hold a few entries: an insertion sort is the quickest.
void sort_small(std::vector<std::uint64_t>::iterator first, std::vector<std::uint64_t>::iterator last) {
  if (last - first > 16) {
    std::sort(first, last);
    return;
  }
  for (auto it = first; it != last; ++it)
    for (auto at = it; at != first && *(at - 1) > *at; --at) std::iter_swap(at - 1, at);
}

}  // namespace

std::optional<LineIndex> LineIndex::build(char* start, const char* end, const HashOf& hash_of,
                                           const IsBlank& is_blank) {
  std::optional<size_t> count = count_lines(start, end);
  if (!count) return std::nullopt;
  const size_t lines = *count;

  LineIndex index;
  unsigned bits = 0;
  while (bits < 32 && (size_t{2} << bits) <= lines / kLinesPerBucket) ++bits;
  index.bucket_shift_ = 32 - bits;
  const size_t buckets = size_t{1} << bits;

  index.positions_.resize(lines + 1);
  index.next_blank_.resize(lines + 1);
  index.by_hash_.resize(lines);
  index.bucket_start_.assign(buckets + 1, 0);
  std::vector<bool> blank(lines);

  // Forward: where each line starts, whether it is blank, and its hash (held
  // in next_blank_ for now), counted into its bucket (at bucket_start_[b + 1]).
  char* position = start;
  for (size_t line = 0; line < lines; ++line) {
    const size_t length = std::strlen(position);
    const std::uint32_t hash = hash_of(position, length);
    index.positions_[line] = position;
    index.next_blank_[line] = hash;
    blank[line] = is_blank(position, length);
    ++index.bucket_start_[index.bucket_of(hash) + 1];
    position += length + 1;
  }
  index.positions_[lines] = position;

  // Each bucket's entries, in line order: summed up, bucket_start_[b] is
  // where bucket b starts; it moves on as b's entries are put in, up to where
  // b + 1 starts; then each is taken back from the bucket before.
  for (size_t bucket = 1; bucket <= buckets; ++bucket) index.bucket_start_[bucket] += index.bucket_start_[bucket - 1];
  for (size_t line = 0; line < lines; ++line) {
    const std::uint32_t hash = index.next_blank_[line];
    index.by_hash_[index.bucket_start_[index.bucket_of(hash)]++] = std::uint64_t{hash} << 32 | line;
  }
  for (size_t bucket = buckets; bucket > 0; --bucket) index.bucket_start_[bucket] = index.bucket_start_[bucket - 1];
  index.bucket_start_[0] = 0;
  // Within a bucket by hash; one hash's lines stay in line order.
  const auto entries = index.by_hash_.begin();
  for (size_t bucket = 0; bucket < buckets; ++bucket)
    sort_small(entries + index.bucket_start_[bucket], entries + index.bucket_start_[bucket + 1]);

  // Backward: each line's next blank line.
  index.next_blank_[lines] = static_cast<std::uint32_t>(lines);
  for (size_t line = lines; line-- > 0;)
    index.next_blank_[line] = blank[line] ? static_cast<std::uint32_t>(line) : index.next_blank_[line + 1];
  return index;
}

size_t LineIndex::line_at(const char* position, size_t hint) const {
  if (hint < positions_.size() && positions_[hint] == position) return hint;
  return static_cast<size_t>(std::lower_bound(positions_.begin(), positions_.end(), position) - positions_.begin());
}
