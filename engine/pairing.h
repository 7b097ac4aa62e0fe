// How the lines of one change face each other side by side: each line with
// the most similar line of the other side, in order, so that a re-indented
// block with a line put in before it still shows every line beside its old
// self, and lines with no partner face an empty band.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// One row of a change: its old and new line, counted from the change's
// first; kNoLine for a band.
struct PairedRow {
  static constexpr std::uint32_t kNoLine = ~std::uint32_t{0};
  std::uint32_t old_index = kNoLine, new_index = kNoLine;
  bool operator==(const PairedRow&) const = default;
};

// Changes with more pairs of lines than this, or whose words take more
// steps than kMostPairingWork to set against each other, are laid out in
// order: no change costs more than a few milliseconds.
constexpr std::uint64_t kMostPairedCells = 40'000;
constexpr std::uint64_t kMostPairingWork = 4'000'000;

// Whether the lines of a change of that many old and new lines are aligned
// by their words at all; the others are laid out in order.
bool worth_pairing(std::uint64_t old_count, std::uint64_t new_count);

// The rows of a change: the pairs that share the most words in all (each
// pair alike, see alike()), a blank line facing a blank line when nothing
// better faces it. Between two such pairs the lines stand in order, old and
// new side by side as lines replaced in place, the longer side's last lines
// facing bands. A line marked alone (a line of a block moved elsewhere)
// faces a band wherever it stands. A change too big to align is laid out in
// order, its lines alone still facing bands. Empty when the layout is the
// one in order.
std::vector<PairedRow> pair_lines(std::span<const std::string_view> old_lines,
                                  std::span<const std::string_view> new_lines,
                                  const std::vector<bool>& old_alone = {}, const std::vector<bool>& new_alone = {});

}  // namespace engine
