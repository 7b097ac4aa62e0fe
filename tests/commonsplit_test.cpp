// The bit-parallel split of a longest common subsequence: it cuts the longer
// side in the middle, and the common lines it counts on each side of the cut
// are what a plain dynamic-programming table finds there, and together as
// many as the whole pair has.
#include "engine/commonsplit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <thread>
#include <vector>

namespace {

using Ids = std::vector<std::uint32_t>;
using IdSpan = std::span<const std::uint32_t>;

const std::atomic<bool> kNoStop{false};

// Length of the longest common subsequence, kept in two rows of the usual table: above belongs to
// the first i - 1 elements of a, row to the first i.
std::uint32_t common_length(IdSpan a, IdSpan b) {
  std::vector<std::uint32_t> above(b.size() + 1, 0), row(b.size() + 1, 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      row[j] = a[i - 1] == b[j - 1] ? above[j - 1] + 1 : std::max(above[j], row[j - 1]);
    }
    // The finished row becomes the one above. The old values left in row do no harm, as each is
    // overwritten before it is read, and index 0 stays 0 in both.
    std::swap(above, row);
  }
  // After the last swap the final row is in above. With an empty a it still holds its zeros.
  return above[b.size()];
}

// The ids lie in 0 to classes - 1, and the splitter is built with the same number of classes.
Ids random_ids(std::mt19937& random, std::size_t count, std::uint32_t classes) {
  Ids ids(count);
  for (std::uint32_t& id : ids) id = std::uniform_int_distribution<std::uint32_t>(0, classes - 1)(random);
  return ids;
}

TEST(CommonSplit, CutsWhereALongestCommonSubsequenceCrossesTheMiddle) {
  struct Case {
    const char* name;
    std::size_t old_count, new_count;
    std::uint32_t classes;
  };
  const std::vector<Case> cases = {
      {"two lines against one", 2, 1, 2},
      {"one line against many", 1, 500, 2},
      {"old side longer", 300, 200, 2},
      {"new side longer", 150, 301, 3},
      {"as many classes as lines", 400, 400, 800},
      {"the shorter side over 4096 lines", 9000, 4500, 2},
  };
  std::mt19937 random(4099);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Ids old_ids = random_ids(random, row.old_count, row.classes);
    const Ids new_ids = random_ids(random, row.new_count, row.classes);
    engine::CommonSplitter splitter(row.classes);
    const std::optional<engine::CommonSplit> split = splitter.split(old_ids, new_ids, kNoStop);
    ASSERT_TRUE(split);
    // Equal lengths cut the old side, so 400 against 400 gives x = 200. With 150 against 301 the
    // new side is cut, at y = 150.
    if (row.old_count >= row.new_count) {
      EXPECT_EQ(split->x, row.old_count / 2);
    } else {
      EXPECT_EQ(split->y, row.new_count / 2);
    }
    // The bounds must hold before the spans are cut below, since first and subspan are undefined
    // beyond the end.
    ASSERT_LE(split->x, old_ids.size());
    ASSERT_LE(split->y, new_ids.size());
    const IdSpan old_span = old_ids, new_span = new_ids;
    EXPECT_EQ(split->before, common_length(old_span.first(split->x), new_span.first(split->y)));
    EXPECT_EQ(split->after, common_length(old_span.subspan(split->x), new_span.subspan(split->y)));
    // Two halves can never have more in common than the whole pair, so equality proves that the
    // cut costs nothing.
    EXPECT_EQ(split->before + split->after, common_length(old_ids, new_ids));
  }
}

TEST(CommonSplit, StopEndsTheSplit) {
  std::mt19937 random(11);
  const Ids small_old = random_ids(random, 100, 2), small_new = random_ids(random, 100, 2);
  // Set before the call, so even a small split has to look at the flag at least once.
  const std::atomic<bool> stopped{true};
  EXPECT_FALSE(engine::CommonSplitter(2).split(small_old, small_new, stopped));

  // A split of some seconds ends soon after a stop from another thread.
  const Ids old_ids = random_ids(random, 400'000, 2), new_ids = random_ids(random, 400'000, 2);
  std::atomic<bool> stop{false};
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  // An expectation rather than an assertion, so that a failure still reaches the join. Destroying
  // a thread that was not joined would terminate the program.
  EXPECT_FALSE(engine::CommonSplitter(2).split(old_ids, new_ids, stop));
  stopper.join();
}

}  // namespace
