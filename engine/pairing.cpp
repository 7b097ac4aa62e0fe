#include "engine/pairing.h"

#include "engine/words.h"

#include <algorithm>

namespace engine {

namespace {

// What two blank lines facing each other are worth, against the bytes of
// the words that other pairs share: less than any word.
constexpr double kBlankPair = 0.5;

bool is_in_order(const std::vector<PairedRow>& rows, size_t old_count, size_t new_count) {
  if (rows.size() != std::max(old_count, new_count)) return false;
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::uint32_t old_index = k < old_count ? static_cast<std::uint32_t>(k) : PairedRow::kNoLine;
    const std::uint32_t new_index = k < new_count ? static_cast<std::uint32_t>(k) : PairedRow::kNoLine;
    if (rows[k].old_index != old_index || rows[k].new_index != new_index) return false;
  }
  return true;
}

bool alone(const std::vector<bool>& marks, size_t line) { return line < marks.size() && marks[line]; }

// What facing each other is worth for two lines: the bytes of the words they
// share when they are alike, nothing when they are not.
double worth(const LineWords& a, const LineWords& b) {
  if (a.bytes() == 0 && b.bytes() == 0) return kBlankPair;
  if (!alike(a, b)) return 0;
  return static_cast<double>(a.shared_with(b));
}

// The lines between two pairs, in order on each side: a line alone faces a
// band, the others face each other, the longer side's last ones facing bands.
struct Gap {
  const std::vector<bool>& old_alone;
  const std::vector<bool>& new_alone;

  void add(std::vector<PairedRow>& rows, size_t i, size_t old_end, size_t j, size_t new_end) const {
    while (i < old_end || j < new_end) {
      if (i < old_end && alone(old_alone, i)) {
        rows.push_back({static_cast<std::uint32_t>(i++), PairedRow::kNoLine});
      } else if (j < new_end && alone(new_alone, j)) {
        rows.push_back({PairedRow::kNoLine, static_cast<std::uint32_t>(j++)});
      } else {
        PairedRow row;
        if (i < old_end) row.old_index = static_cast<std::uint32_t>(i++);
        if (j < new_end) row.new_index = static_cast<std::uint32_t>(j++);
        rows.push_back(row);
      }
    }
  }
};

// The pairs of old and new lines that share the most words in all, in order.
std::vector<std::pair<size_t, size_t>> best_pairs(const std::vector<LineWords>& a, const std::vector<LineWords>& b,
                                                  const std::vector<bool>& old_alone,
                                                  const std::vector<bool>& new_alone) {
  const size_t n = a.size(), m = b.size();
  // best[i][j]: the most the first i old and j new lines are worth laid out.
  const size_t width = m + 1;
  std::vector<double> best((n + 1) * width, 0.0), pair(n * m, 0.0);
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      double& here = best[i * width + j];
      here = std::max(best[(i - 1) * width + j], best[i * width + j - 1]);
      if (alone(old_alone, i - 1) || alone(new_alone, j - 1)) continue;
      const double w = pair[(i - 1) * m + j - 1] = worth(a[i - 1], b[j - 1]);
      if (w > 0) here = std::max(here, best[(i - 1) * width + j - 1] + w);
    }
  }
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = n, j = m; i > 0 && j > 0;) {
    const double here = best[i * width + j], w = pair[(i - 1) * m + j - 1];
    if (w > 0 && here == best[(i - 1) * width + j - 1] + w)
      pairs.emplace_back(--i, --j);
    else if (here == best[(i - 1) * width + j])
      --i;
    else
      --j;
  }
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

// One line facing one line is the layout in order, whatever they share.
bool worth_pairing(std::uint64_t old_count, std::uint64_t new_count) {
  return old_count > 0 && new_count > 0 && old_count * new_count > 1 && old_count * new_count <= kMostPairedCells;
}

std::vector<PairedRow> pair_lines(std::span<const std::string_view> old_lines,
                                  std::span<const std::string_view> new_lines, const std::vector<bool>& old_alone,
                                  const std::vector<bool>& new_alone) {
  const size_t n = old_lines.size(), m = new_lines.size();
  const Gap gap{old_alone, new_alone};
  std::vector<PairedRow> rows;
  std::vector<std::pair<size_t, size_t>> pairs;
  if (worth_pairing(n, m)) {
    std::vector<LineWords> a, b;
    a.reserve(n);
    b.reserve(m);
    std::uint64_t a_tokens = 0, b_tokens = 0;
    for (std::string_view line : old_lines) a_tokens += a.emplace_back(line).tokens();
    for (std::string_view line : new_lines) b_tokens += b.emplace_back(line).tokens();
    if (a_tokens * m + b_tokens * n <= kMostPairingWork) pairs = best_pairs(a, b, old_alone, new_alone);
  }
  size_t i = 0, j = 0;
  for (const auto& [pi, pj] : pairs) {
    gap.add(rows, i, pi, j, pj);
    rows.push_back({static_cast<std::uint32_t>(pi), static_cast<std::uint32_t>(pj)});
    i = pi + 1;
    j = pj + 1;
  }
  gap.add(rows, i, n, j, m);
  if (is_in_order(rows, n, m)) return {};
  return rows;
}

}  // namespace engine
