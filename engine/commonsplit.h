// A split point of a longest common subsequence of two runs of line class
// ids, found by the bit-parallel row recurrence of the longest common
// subsequence (64 lines to a machine word) from both ends, as Hirschberg
// splits a problem in two. The Fewest Changes search turns to it for the
// parts where the two sides differ too much for Myers' search to be quick:
// its time depends on the sizes alone, (N / 64) * M word steps a split.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// The old lines before x with the new lines before y hold `before` lines of
// a longest common subsequence, the lines from there on the other `after`.
struct CommonSplit {
  std::uint32_t x = 0, y = 0;
  std::uint32_t before = 0, after = 0;
};

class CommonSplitter {
 public:
  // For ids below id_count. Holds 4 bytes a class, taken at the first split.
  explicit CommonSplitter(std::uint32_t id_count) : id_count_(id_count) {}

  // Splits the longer side in the middle, the shorter where a longest common
  // subsequence crosses that middle. The longer side holds 2 lines or more.
  // Nothing when stopped. Holds about 4 bytes a line of the shorter side and
  // 3 of the longer while it runs: the shorter side and the longer side's
  // second half turned round, and a carry for each column.
  std::optional<CommonSplit> split(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                                   const std::atomic<bool>& stop);

  // Word steps a split of sides of these lengths takes.
  static std::uint64_t work(std::uint64_t old_count, std::uint64_t new_count);

 private:
  using Column = std::vector<std::uint64_t>;

  std::optional<Column> last_column(std::span<const std::uint32_t> rows, std::span<const std::uint32_t> columns,
                                    const std::atomic<bool>& stop);
  void load_masks(std::span<const std::uint32_t> rows, std::size_t first_word, std::size_t word_count);
  void clear_masks();

  std::uint32_t id_count_;
  // For each class, its row of masks_ in the stripe at hand; 0, a row of
  // zeros, for a class not in the stripe.
  std::vector<std::uint32_t> mask_row_;
  std::vector<std::uint32_t> stripe_classes_;
  std::vector<std::uint64_t> masks_;
  std::vector<std::uint8_t> carries_;
};

}  // namespace engine
