// The "Fewest Changes" matching: every script it gives turns the old lines
// into the new ones, and is as short as a plain dynamic-programming oracle
// says a script can be.
#include "engine/fewestchanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using engine::Change;
using engine::EditScript;
using engine::LineCompareOptions;

using Lines = std::vector<std::string_view>;

const std::atomic<bool> kNoStop{false};

std::string describe(const Lines& lines) {
  std::string text = "{";
  for (std::string_view line : lines) text += "\"" + std::string(line) + "\" ";
  return text + "}";
}

// Deleted plus inserted lines of a shortest script, by the longest common
// subsequence of the compared parts.
std::size_t shortest_length(const Lines& old_lines, const Lines& new_lines, LineCompareOptions options) {
  const std::size_t n = old_lines.size(), m = new_lines.size();
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const bool equal =
          engine::compared_part(old_lines[i - 1], options) == engine::compared_part(new_lines[j - 1], options);
      common[i][j] = equal ? common[i - 1][j - 1] + 1 : std::max(common[i - 1][j], common[i][j - 1]);
    }
  }
  return n + m - 2 * common[n][m];
}

std::size_t script_length(const EditScript& script) {
  std::size_t length = 0;
  for (const Change& change : script.changes) length += change.old_count + change.new_count;
  return length;
}

// Applies the script to the old lines and checks that the result is the new
// lines under the compare options: the hunks lie in order, none empty or
// touching the next, and every line left between them equals its partner.
void expect_valid(const Lines& old_lines, const Lines& new_lines, LineCompareOptions options,
                  const EditScript& script) {
  ASSERT_FALSE(script.stopped);
  std::size_t old_at = 0, new_at = 0;
  auto keep_equal_lines = [&](std::size_t old_end, std::size_t new_end) {
    ASSERT_EQ(old_end - old_at, new_end - new_at) << "equal runs differ in length";
    for (; old_at < old_end; ++old_at, ++new_at) {
      ASSERT_EQ(engine::compared_part(old_lines[old_at], options), engine::compared_part(new_lines[new_at], options))
          << "old line " << old_at << " kept as new line " << new_at;
    }
  };
  for (std::size_t k = 0; k < script.changes.size(); ++k) {
    const Change& change = script.changes[k];
    ASSERT_TRUE(change.old_count > 0 || change.new_count > 0) << "empty hunk " << k;
    ASSERT_GE(change.old_first, old_at) << "hunk " << k << " out of order";
    ASSERT_GE(change.new_first, new_at) << "hunk " << k << " out of order";
    if (k > 0) {
      ASSERT_GT(change.old_first, old_at) << "hunk " << k << " touches the one before";
    }
    ASSERT_LE(change.old_first + change.old_count, old_lines.size());
    ASSERT_LE(change.new_first + change.new_count, new_lines.size());
    keep_equal_lines(change.old_first, change.new_first);
    old_at += change.old_count;
    new_at += change.new_count;
  }
  keep_equal_lines(old_lines.size(), new_lines.size());
}

EditScript script_of(const Lines& old_lines, const Lines& new_lines, LineCompareOptions options = {},
                     std::uint32_t cost_limit = engine::kAutoCostLimit) {
  return engine::fewest_changes(old_lines, new_lines, options, kNoStop, cost_limit);
}

// Lines from a short alphabet, so that they match often and in many ways.
Lines random_lines(std::mt19937& random, std::size_t most) {
  static constexpr std::string_view kTexts[] = {"a", "b", "c", "", "  a", "a  "};
  Lines lines(std::uniform_int_distribution<std::size_t>(0, most)(random));
  for (std::string_view& line : lines) line = kTexts[std::uniform_int_distribution<std::size_t>(0, 5)(random)];
  return lines;
}

// The old lines with a few lines deleted, inserted or replaced.
Lines edited(std::mt19937& random, const Lines& old_lines) {
  static constexpr std::string_view kTexts[] = {"a", "b", "c", "", "  a", "a  ", "x"};
  Lines lines;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> text(0, 6);
  for (std::string_view line : old_lines) {
    const int roll = percent(random);
    if (roll < 10) continue;
    if (roll < 20) lines.push_back(kTexts[text(random)]);
    if (roll < 15) continue;
    lines.push_back(line);
  }
  return lines;
}

TEST(FewestChanges, RandomPairsGetValidShortestScripts) {
  std::mt19937 random(20240917);
  for (int pair = 0; pair < 4000; ++pair) {
    const Lines old_lines = random_lines(random, 40);
    const Lines new_lines = pair % 2 ? random_lines(random, 40) : edited(random, old_lines);
    const LineCompareOptions options{(pair & 2) != 0, (pair & 4) != 0};
    SCOPED_TRACE("pair " + std::to_string(pair) + " old " + describe(old_lines) + " new " + describe(new_lines) +
                 " leading " + std::to_string(options.ignore_leading) + " trailing " +
                 std::to_string(options.ignore_trailing));
    const EditScript script = script_of(old_lines, new_lines, options);
    expect_valid(old_lines, new_lines, options, script);
    EXPECT_TRUE(script.shortest);
    ASSERT_EQ(script_length(script), shortest_length(old_lines, new_lines, options));
  }
}

TEST(FewestChanges, HandCases) {
  struct Case {
    const char* name;
    Lines old_lines, new_lines;
    std::vector<Change> changes;
  };
  const std::vector<Case> cases = {
      {"both empty", {}, {}, {}},
      {"old empty", {}, {"a", "b"}, {{0, 0, 0, 2}}},
      {"new empty", {"a", "b"}, {}, {{0, 2, 0, 0}}},
      {"identical", {"a", "b", "c"}, {"a", "b", "c"}, {}},
      {"all different", {"a", "b"}, {"x", "y", "z"}, {{0, 2, 0, 3}}},
      {"insert at start", {"a", "b"}, {"x", "a", "b"}, {{0, 0, 0, 1}}},
      {"insert at end", {"a", "b"}, {"a", "b", "x"}, {{2, 0, 2, 1}}},
      {"delete in middle", {"a", "b", "c"}, {"a", "c"}, {{1, 1, 1, 0}}},
      {"replace two apart", {"a", "b", "c", "d", "e"}, {"a", "x", "c", "y", "e"}, {{1, 1, 1, 1}, {3, 1, 3, 1}}},
      {"move a line down", {"m", "a", "b", "c"}, {"a", "b", "c", "m"}, {{0, 1, 0, 0}, {4, 0, 3, 1}}},
      {"move a block up", {"a", "b", "p", "q", "r"}, {"p", "q", "r", "a", "b"}, {{0, 2, 0, 0}, {5, 0, 3, 2}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const EditScript script = script_of(row.old_lines, row.new_lines);
    expect_valid(row.old_lines, row.new_lines, {}, script);
    EXPECT_EQ(script.changes, row.changes);
  }
}

TEST(FewestChanges, SpacesCountUnlessIgnored) {
  const Lines old_lines{"  a", "b  ", "   ", "c"};
  const Lines new_lines{"a", "b", "", "c"};
  EXPECT_EQ(script_of(old_lines, new_lines).changes, (std::vector<Change>{{0, 3, 0, 3}}));
  EXPECT_EQ(script_of(old_lines, new_lines, {true, false}).changes, (std::vector<Change>{{1, 1, 1, 1}}));
  EXPECT_EQ(script_of(old_lines, new_lines, {false, true}).changes, (std::vector<Change>{{0, 1, 0, 1}}));
  EXPECT_TRUE(script_of(old_lines, new_lines, {true, true}).changes.empty());
  // Only spaces are passed over.
  EXPECT_EQ(script_of({"\ta\t"}, {"a"}, {true, true}).changes, (std::vector<Change>{{0, 1, 0, 1}}));
}

TEST(FewestChanges, CostLimitCutsTheSearchShortButKeepsTheScriptValid) {
  std::mt19937 random(7);
  for (int pair = 0; pair < 300; ++pair) {
    Lines old_lines = random_lines(random, 200);
    Lines new_lines = pair % 2 ? random_lines(random, 200) : edited(random, old_lines);
    SCOPED_TRACE("pair " + std::to_string(pair));
    const std::uint32_t limit = 1 + pair % 3;
    const EditScript script = script_of(old_lines, new_lines, {}, limit);
    expect_valid(old_lines, new_lines, {}, script);
    const std::size_t shortest = shortest_length(old_lines, new_lines, {});
    if (script.shortest) {
      EXPECT_EQ(script_length(script), shortest);
    }
    EXPECT_GE(script_length(script), shortest);
  }
  // A search that runs past the limit says so.
  Lines mixed_old, mixed_new;
  for (int i = 0; i < 100; ++i) {
    mixed_old.push_back(i % 3 ? "a" : "b");
    mixed_new.push_back(i % 5 ? "b" : "a");
  }
  EXPECT_FALSE(script_of(mixed_old, mixed_new, {}, 1).shortest);
  EXPECT_TRUE(script_of(mixed_old, mixed_new, {}, engine::kNoCostLimit).shortest);
}

TEST(FewestChanges, IdsOutsideTheClassCountAreRefused) {
  const std::vector<std::uint32_t> old_ids{0, 1}, new_ids{1, 5};
  EXPECT_THROW(engine::fewest_changes(old_ids, new_ids, 2, kNoStop), std::out_of_range);
}

TEST(FewestChanges, StopEndsEitherStep) {
  const std::atomic<bool> stopped{true};
  const Lines lines{"a", "b"}, other{"b", "c"};
  EXPECT_TRUE(engine::classify_lines(lines, other, {}, stopped).stopped);
  const std::vector<std::uint32_t> old_ids{0, 1}, new_ids{1, 2};
  EXPECT_TRUE(engine::fewest_changes(old_ids, new_ids, 3, stopped).stopped);

  // A search that would take very long without its cost limit ends soon
  // after a stop from another thread.
  std::mt19937 random(3);
  std::vector<std::uint32_t> many_old(200'000), many_new(200'000);
  for (std::uint32_t& id : many_old) id = random() % 4;
  for (std::uint32_t& id : many_new) id = random() % 4;
  std::atomic<bool> stop{false};
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  const EditScript script = engine::fewest_changes(many_old, many_new, 4, stop, engine::kNoCostLimit);
  stopper.join();
  EXPECT_TRUE(script.stopped);
}

}  // namespace
