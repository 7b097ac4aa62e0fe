#include "engine/commonsplit.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// The rows are taken a stripe of this many words at a time, every column
// through the stripe before the next: the stripe's bits stay in the fastest
// cache, and its masks are at most one row a line of the stripe, 2 MiB.
constexpr std::size_t kStripeWords = 64;
// Columns of a stripe between two looks at the stop request: a millisecond
// or so.
constexpr std::size_t kColumnsPerStopCheck = 1u << 14;

bool stop_requested(const std::atomic<bool>& stop) { return stop.load(std::memory_order_relaxed); }

// a + b + carry; carry becomes the carry out. The carry runs through every
// word of a column, so the processor's own add-with-carry pays.
inline std::uint64_t add_with_carry(std::uint64_t a, std::uint64_t b, std::uint8_t& carry) {
#if defined(__x86_64__)
  unsigned long long sum;
  carry = _addcarry_u64(carry, a, b, &sum);
  return sum;
#else
  const std::uint64_t partial = a + b, sum = partial + carry;
  carry = static_cast<std::uint8_t>((partial < a) | (sum < partial));
  return sum;
#endif
}

// One column of the row recurrence over a stripe: bit i of v is 0 exactly
// when row i adds one to the longest common subsequence of the rows up to it
// with the columns so far. The rows that match the column (the bits of
// `match`) take the place of the lowest such 1 bit in each run of 1 bits
// below them, by one addition across the words: (v + (v & match)) |
// (v & ~match). `carry` comes from the stripe below and goes to the one above.
inline void advance(std::uint64_t* v, const std::uint64_t* match, std::size_t count, std::uint8_t& carry) {
  std::uint8_t in = carry;
  for (std::size_t w = 0; w < count; ++w) {
    const std::uint64_t bits = v[w];
    v[w] = add_with_carry(bits, bits & match[w], in) | (bits & ~match[w]);
  }
  carry = in;
}

bool is_zero(const std::vector<std::uint64_t>& column, std::size_t bit) {
  return ((column[bit / 64] >> (bit % 64)) & 1) == 0;
}

}  // namespace

std::uint64_t CommonSplitter::work(std::uint64_t old_count, std::uint64_t new_count) {
  const std::uint64_t shorter = std::min(old_count, new_count), longer = std::max(old_count, new_count);
  return (shorter + 63) / 64 * longer;
}

std::optional<CommonSplit> CommonSplitter::split(std::span<const std::uint32_t> old_ids,
                                                 std::span<const std::uint32_t> new_ids,
                                                 const std::atomic<bool>& stop) {
  if (mask_row_.empty()) mask_row_.assign(id_count_, 0);
  const bool old_longer = old_ids.size() >= new_ids.size();
  const std::span<const std::uint32_t> longer = old_longer ? old_ids : new_ids;
  const std::span<const std::uint32_t> shorter = old_longer ? new_ids : old_ids;
  const std::size_t middle = longer.size() / 2;

  // The longest common subsequences of the first half of the longer side
  // with each start of the shorter side, and of the second half with each
  // end: the second from both sides turned round.
  const std::optional<Column> forward = last_column(shorter, longer.first(middle), stop);
  if (!forward) return std::nullopt;
  const std::vector<std::uint32_t> shorter_turned(shorter.rbegin(), shorter.rend());
  const std::vector<std::uint32_t> rest_turned(longer.rbegin(), longer.rend() - static_cast<std::ptrdiff_t>(middle));
  const std::optional<Column> backward = last_column(shorter_turned, rest_turned, stop);
  if (!backward) return std::nullopt;

  // Where the shorter side is cut: the first place where the two together
  // are longest.
  const std::size_t length = shorter.size();
  std::uint32_t before = 0, after = 0;
  for (std::size_t bit = 0; bit < length; ++bit) after += is_zero(*backward, bit);
  std::size_t best_at = 0;
  std::uint32_t best_before = 0, best_after = after;
  for (std::size_t at = 1; at <= length; ++at) {
    before += is_zero(*forward, at - 1);
    after -= is_zero(*backward, length - at);
    if (before + after > best_before + best_after) {
      best_at = at;
      best_before = before;
      best_after = after;
    }
  }
  const auto cut = static_cast<std::uint32_t>(best_at), half = static_cast<std::uint32_t>(middle);
  return old_longer ? CommonSplit{half, cut, best_before, best_after}
                    : CommonSplit{cut, half, best_before, best_after};
}

// The recurrence's bits after all the columns, 64 rows to a word; bits past
// the last row are 1. Nothing when stopped.
std::optional<CommonSplitter::Column> CommonSplitter::last_column(std::span<const std::uint32_t> rows,
                                                                  std::span<const std::uint32_t> columns,
                                                                  const std::atomic<bool>& stop) {
  const std::size_t words = (rows.size() + 63) / 64;
  Column column(words, ~std::uint64_t{0});
  carries_.assign(columns.size(), 0);
  for (std::size_t first = 0; first < words; first += kStripeWords) {
    const std::size_t count = std::min(kStripeWords, words - first);
    load_masks(rows, first, count);
    std::array<std::uint64_t, kStripeWords> stripe;
    std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(first), count, stripe.begin());
    for (std::size_t j = 0; j < columns.size(); ++j) {
      if (j % kColumnsPerStopCheck == 0 && stop_requested(stop)) {
        clear_masks();
        return std::nullopt;
      }
      advance(stripe.data(), masks_.data() + std::size_t{mask_row_[columns[j]]} * count, count, carries_[j]);
    }
    std::copy_n(stripe.begin(), count, column.begin() + static_cast<std::ptrdiff_t>(first));
    clear_masks();
  }
  return column;
}

// Row 0 of masks_ zeros, then one row for each class of the stripe's rows,
// with the bits of the rows of that class.
void CommonSplitter::load_masks(std::span<const std::uint32_t> rows, std::size_t first_word,
                                std::size_t word_count) {
  masks_.assign(word_count, 0);
  const std::size_t begin = first_word * 64, end = std::min(rows.size(), (first_word + word_count) * 64);
  for (std::size_t i = begin; i < end; ++i) {
    std::uint32_t& row = mask_row_[rows[i]];
    if (row == 0) {
      stripe_classes_.push_back(rows[i]);
      row = static_cast<std::uint32_t>(stripe_classes_.size());
      masks_.resize(masks_.size() + word_count, 0);
    }
    masks_[row * word_count + (i - begin) / 64] |= std::uint64_t{1} << ((i - begin) % 64);
  }
}

void CommonSplitter::clear_masks() {
  for (std::uint32_t id : stripe_classes_) mask_row_[id] = 0;
  stripe_classes_.clear();
}

}  // namespace engine
