// The "Fewest Changes" matching: every script it gives turns the old lines
// into the new ones, and is as short as a plain dynamic-programming oracle
// says a script can be.
#include "engine/fewestchanges.h"

#include "engine/commonsplit.h"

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

// Handed to searches that must run to their end. It is const, so no test can raise it for the
// others; StopEndsEitherStep brings flags of its own.
const std::atomic<bool> kNoStop{false};

// The quotes make empty lines and lines of spaces visible in a failure's trace.
std::string describe(const Lines& lines) {
  std::string text = "{";
  for (std::string_view line : lines) text += "\"" + std::string(line) + "\" ";
  return text + "}";
}

// The length of a longest common subsequence, a row of the table at a time.
template <typename Equal>
std::size_t common_length(std::size_t n, std::size_t m, Equal equal) {
  // Both rows start as zeros, which is the table's row for no old lines. Index 0 is never written,
  // so the reads at j - 1 find 0 when j is 1.
  std::vector<std::size_t> above(m + 1, 0), row(m + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      // Equal lines extend the best result of both shorter prefixes; otherwise the better result
      // of leaving out one line or the other is carried on. For "ab" against "b" the first row
      // stays 0, and the second gives above[0] + 1 = 1.
      row[j] = equal(i - 1, j - 1) ? above[j - 1] + 1 : std::max(above[j], row[j - 1]);
    }
    // The finished row becomes the one above. The old values now in row do no harm, since each is
    // overwritten before it is read.
    std::swap(above, row);
  }
  // The last swap left the final row in above, not in row. With n == 0 nothing was swapped and
  // this is the initial 0.
  return above[m];
}

// Deleted plus inserted lines of a shortest script, by the longest common
// subsequence of the compared parts.
std::size_t shortest_length(const Lines& old_lines, const Lines& new_lines, LineCompareOptions options) {
  const std::size_t common = common_length(old_lines.size(), new_lines.size(), [&](std::size_t i, std::size_t j) {
    return engine::compared_part(old_lines[i], options) == engine::compared_part(new_lines[j], options);
  });
  // A common line is neither deleted nor inserted, so it comes off both sides. Five lines against
  // five with three in common give 5 + 5 - 6 = 4.
  return old_lines.size() + new_lines.size() - 2 * common;
}

// A replaced line counts twice, once as deleted and once as inserted, the same measure as in
// shortest_length.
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
  // A failed ASSERT returns from this function only. The caller goes on, so a test may report a
  // wrong script length as well.
  ASSERT_FALSE(script.stopped);
  // The first lines on either side not yet accounted for by a hunk or an equal run.
  std::size_t old_at = 0, new_at = 0;
  auto keep_equal_lines = [&](std::size_t old_end, std::size_t new_end) {
    // The sizes are unsigned: the order and bounds checks made before each call keep these
    // subtractions from wrapping.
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
    // From the second hunk on, old_at is the end of the hunk before, so equality would mean no
    // kept line between them. Hunks {0, 1, 0, 1} and {1, 1, 1, 1} fail here, as they belong in
    // one. The old side is enough, because the equal run must have the same length on both.
    if (k > 0) {
      ASSERT_GT(change.old_first, old_at) << "hunk " << k << " touches the one before";
    }
    ASSERT_LE(change.old_first + change.old_count, old_lines.size());
    ASSERT_LE(change.new_first + change.new_count, new_lines.size());
    keep_equal_lines(change.old_first, change.new_first);
    // The equal run has brought both positions to the hunk's start; the counts now carry them past
    // it.
    old_at += change.old_count;
    new_at += change.new_count;
  }
  // The run behind the last hunk must reach both ends together. For a script without hunks this
  // compares the whole files.
  keep_equal_lines(old_lines.size(), new_lines.size());
}

EditScript script_of(const Lines& old_lines, const Lines& new_lines, LineCompareOptions options = {}) {
  return engine::fewest_changes(old_lines, new_lines, options, kNoStop);
}

// Lines from a short alphabet, so that they match often and in many ways.
Lines random_lines(std::mt19937& random, std::size_t most) {
  // The spaced texts equal "a" only under the options that ignore spaces, so the options change
  // which lines match.
  static constexpr std::string_view kTexts[] = {"a", "b", "c", "", "  a", "a  "};
  // The count may be 0, so empty files come up too.
  Lines lines(std::uniform_int_distribution<std::size_t>(0, most)(random));
  for (std::string_view& line : lines) line = kTexts[std::uniform_int_distribution<std::size_t>(0, 5)(random)];
  return lines;
}

// The old lines with a few lines deleted, inserted or replaced.
Lines edited(std::mt19937& random, const Lines& old_lines) {
  // "x" does not occur in random_lines, so some of the lines put in can match no old line.
  static constexpr std::string_view kTexts[] = {"a", "b", "c", "", "  a", "a  ", "x"};
  Lines lines;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> text(0, 6);
  for (std::string_view line : old_lines) {
    const int roll = percent(random);
    // The order of the three tests makes the bands: 0 to 9 deletes, 10 to 14 replaces, 15 to 19
    // inserts before the line, and the rest keeps it. A roll of 12 adds a text and then drops the
    // line; a roll of 17 adds a text and keeps the line.
    if (roll < 10) continue;
    if (roll < 20) lines.push_back(kTexts[text(random)]);
    if (roll < 15) continue;
    lines.push_back(line);
  }
  return lines;
}

TEST(FewestChanges, RandomPairsGetValidShortestScripts) {
  // The fixed seed repeats the same pairs on each run with the same standard library, so a pair
  // number in a failure can be found again.
  std::mt19937 random(20240917);
  for (int pair = 0; pair < 4000; ++pair) {
    const Lines old_lines = random_lines(random, 40);
    const Lines new_lines = pair % 2 ? random_lines(random, 40) : edited(random, old_lines);
    // Bit 0 of the pair number picks unrelated or edited files, bits 1 and 2 the options, so all
    // eight combinations come round every eight pairs. Pair 6 is an edited file with both kinds of
    // spaces ignored.
    const LineCompareOptions options{(pair & 2) != 0, (pair & 4) != 0};
    SCOPED_TRACE("pair " + std::to_string(pair) + " old " + describe(old_lines) + " new " + describe(new_lines) +
                 " leading " + std::to_string(options.ignore_leading) + " trailing " +
                 std::to_string(options.ignore_trailing));
    const EditScript script = script_of(old_lines, new_lines, options);
    expect_valid(old_lines, new_lines, options, script);
    // Both checks are needed: deleting everything and inserting everything is a valid script but
    // seldom a shortest one, and a right length alone says nothing about the lines.
    ASSERT_EQ(script_length(script), shortest_length(old_lines, new_lines, options));
  }
}

TEST(FewestChanges, HandCases) {
  struct Case {
    const char* name;
    Lines old_lines, new_lines;
    std::vector<Change> changes;
  };
  // Every row has just one shortest script, so the exact hunks can be compared. In the last one,
  // keeping p, q, r costs 4 lines, while keeping a, b would cost 6.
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

TEST(FewestChanges, PairsOfHundredsOfLinesGetShortestScripts) {
  std::mt19937 random(7);
  for (int pair = 0; pair < 300; ++pair) {
    Lines old_lines = random_lines(random, 200);
    Lines new_lines = pair % 2 ? random_lines(random, 200) : edited(random, old_lines);
    SCOPED_TRACE("pair " + std::to_string(pair));
    const EditScript script = script_of(old_lines, new_lines);
    expect_valid(old_lines, new_lines, {}, script);
    EXPECT_EQ(script_length(script), shortest_length(old_lines, new_lines, {}));
  }
  // Two texts in two different rhythms.
  Lines mixed_old, mixed_new;
  // The old file is mostly "a" and the new one mostly "b". At most 34 "b" and 20 "a" can be
  // common, so a script needs at least 200 - 2 * 54 = 92 lines.
  for (int i = 0; i < 100; ++i) {
    mixed_old.push_back(i % 3 ? "a" : "b");
    mixed_new.push_back(i % 5 ? "b" : "a");
  }
  const EditScript script = script_of(mixed_old, mixed_new);
  expect_valid(mixed_old, mixed_new, {}, script);
  EXPECT_EQ(script_length(script), shortest_length(mixed_old, mixed_new, {}));
}

// Lines drawn at random from the first `texts` of a few: every line matches
// in very many places, and a search by edit steps alone would take long.
Lines drawn_lines(std::mt19937& random, std::size_t count, std::size_t texts) {
  // The parameter texts must be from 1 to 8: the index runs to texts - 1, which would wrap for 0
  // and pass the table's end above 8.
  static constexpr std::string_view kTexts[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  Lines lines(count);
  for (std::string_view& line : lines) line = kTexts[std::uniform_int_distribution<std::size_t>(0, texts - 1)(random)];
  return lines;
}

TEST(FewestChanges, FilesThatDifferThroughoutGetShortestScripts) {
  struct Case {
    const char* name;
    std::size_t old_count, new_count, texts;
  };
  const std::vector<Case> cases = {
      {"two texts", 3000, 3000, 2},
      {"two texts, the new file shorter", 2600, 700, 2},
      {"a few old lines against many", 40, 3000, 2},
      {"three texts", 2500, 2200, 3},
      {"eight texts", 2000, 2400, 8},
      {"more than 4096 lines on either side", 5000, 4700, 2},
  };
  // One generator serves all rows in turn, so adding or reordering a case changes the lines drawn
  // for those after it.
  std::mt19937 random(20250301);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Lines old_lines = drawn_lines(random, row.old_count, row.texts);
    const Lines new_lines = drawn_lines(random, row.new_count, row.texts);
    const EditScript script = script_of(old_lines, new_lines);
    expect_valid(old_lines, new_lines, {}, script);
    EXPECT_EQ(script_length(script), shortest_length(old_lines, new_lines, {}));
  }
  // Stretches that differ throughout between long equal ones: parts of both
  // kinds in one search.
  Lines old_lines, new_lines;
  for (int stretch = 0; stretch < 4; ++stretch) {
    const Lines equal = drawn_lines(random, 500, 8);
    old_lines.insert(old_lines.end(), equal.begin(), equal.end());
    new_lines.insert(new_lines.end(), equal.begin(), equal.end());
    // The differing stretches use the first two of the eight texts in the equal ones, so their
    // lines can also match into a neighbouring equal stretch. In all the files have 4800 and 4400
    // lines.
    const Lines old_stretch = drawn_lines(random, 700, 2), new_stretch = drawn_lines(random, 600, 2);
    old_lines.insert(old_lines.end(), old_stretch.begin(), old_stretch.end());
    new_lines.insert(new_lines.end(), new_stretch.begin(), new_stretch.end());
  }
  const EditScript script = script_of(old_lines, new_lines);
  expect_valid(old_lines, new_lines, {}, script);
  EXPECT_EQ(script_length(script), shortest_length(old_lines, new_lines, {}));
}

// Too large for the table: the length of a longest common subsequence comes
// from the bit-parallel split, which CommonSplit's tests hold to the table.
TEST(FewestChanges, LargeFilesThatDifferThroughoutGetShortestScripts) {
  std::mt19937 random(50000);
  const Lines old_lines = drawn_lines(random, 60'000, 2), new_lines = drawn_lines(random, 60'000, 2);
  // The splitter works on class ids instead of texts, so the lines are classified first and the
  // class count sizes it.
  const engine::LineClasses classes = engine::classify_lines(old_lines, new_lines, {}, kNoStop);
  const std::optional<engine::CommonSplit> common =
      engine::CommonSplitter(classes.count).split(classes.old_ids, classes.new_ids, kNoStop);
  // The optional is dereferenced below, so the test has to end here if there is no split.
  ASSERT_TRUE(common);
  const EditScript script = script_of(old_lines, new_lines);
  expect_valid(old_lines, new_lines, {}, script);
  // The split gives the common length in two parts, and only their sum is comparable with the
  // script.
  EXPECT_EQ(script_length(script), old_lines.size() + new_lines.size() - 2 * (common->before + common->after));
}

TEST(FewestChanges, IdsOutsideTheClassCountAreRefused) {
  // A class count of 2 allows ids 0 and 1, so the 5 is the one out of range.
  const std::vector<std::uint32_t> old_ids{0, 1}, new_ids{1, 5};
  EXPECT_THROW(engine::fewest_changes(old_ids, new_ids, 2, kNoStop), std::out_of_range);
}

TEST(FewestChanges, StopEndsEitherStep) {
  // The flag is up before either call, so both steps must notice it even on two lines.
  const std::atomic<bool> stopped{true};
  const Lines lines{"a", "b"}, other{"b", "c"};
  EXPECT_TRUE(engine::classify_lines(lines, other, {}, stopped).stopped);
  const std::vector<std::uint32_t> old_ids{0, 1}, new_ids{1, 2};
  EXPECT_TRUE(engine::fewest_changes(old_ids, new_ids, 3, stopped).stopped);

  // A search that takes seconds ends soon after a stop from another thread.
  std::mt19937 random(3);
  // With only four classes nearly every line matches in a great many places, which keeps the
  // search busy well past the stopper's wait.
  std::vector<std::uint32_t> many_old(200'000), many_new(200'000);
  for (std::uint32_t& id : many_old) id = random() % 4;
  for (std::uint32_t& id : many_new) id = random() % 4;
  std::atomic<bool> stop{false};
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  const EditScript script = engine::fewest_changes(many_old, many_new, 4, stop);
  // The thread holds a reference to stop, so it must end before stop goes out of scope.
  stopper.join();
  // This holds only while the search outlasts the 50 milliseconds; smaller inputs could finish
  // before the flag is raised.
  EXPECT_TRUE(script.stopped);
}

}  // namespace
