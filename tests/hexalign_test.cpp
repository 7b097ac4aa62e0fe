// The aligned hex comparison: where it finds the files agree again after a
// difference (a table of cases), and on random pairs that its differences
// turn the old file into the new one at no more cost than the edits made.
#include "engine/hexalign.h"
#include "engine_fixture.h"
#include "random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace engine {
// googletest finds this by argument-dependent lookup, so it has to sit in the namespace of
// AlignedDifference; in the unnamed namespace below it would not be picked up. A failed comparison
// then prints five bytes inserted at 1500 as {-1500,0 +1500,5}.
void PrintTo(const AlignedDifference& d, std::ostream* os) {
  *os << "{-" << d.old_offset << "," << d.old_length << " +" << d.new_offset << "," << d.new_length << "}";
}
}  // namespace engine

namespace {

using engine::AlignedDifference;

struct Found {
  AlignedDifference difference;
  std::string old_bytes, new_bytes;
};

class Collect : public engine::AlignedSink {
 public:
  void difference(const AlignedDifference& d, std::span<const unsigned char> old_bytes,
                  std::span<const unsigned char> new_bytes) override {
    // A span owns nothing, so the bytes are copied into strings here; that lets the test look at
    // them after the comparison has returned.
    found.push_back({d, std::string(old_bytes.begin(), old_bytes.end()), std::string(new_bytes.begin(), new_bytes.end())});
  }
  std::vector<Found> found;
};

struct Aligned {
  std::vector<Found> found;
  engine::AlignedOutcome outcome;

  // Drops the bytes, so a whole run can be compared with a table of expected positions in one
  // EXPECT_EQ.
  std::vector<AlignedDifference> differences() const {
    std::vector<AlignedDifference> all;
    for (const Found& f : found) all.push_back(f.difference);
    return all;
  }
};

std::string random_bytes(test_random::Random& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random.next());
  return bytes;
}

class HexAlign : public ::testing::Test {
 protected:
  // Both files are written before either is opened, under the same two names on each call. The
  // differences are moved out only after the run has ended, since the sink collects them until
  // then.
  Aligned compare(const std::string& old_bytes, const std::string& new_bytes) {
    const std::string old_name = dir_.write("old", old_bytes), new_name = dir_.write("new", new_bytes);
    engine::InputFile old_file(old_name, never_), new_file(new_name, never_);
    Collect sink;
    Aligned result;
    result.outcome = engine::compare_aligned(old_file, new_file, never_, sink);
    result.found = std::move(sink.found);
    return result;
  }

  // The differences, applied to the old file, give the new one: between two
  // of them both files hold the same bytes, and each carries both files'
  // bytes at its offsets.
  static void expect_turns_old_into_new(const Aligned& run, const std::string& old_bytes,
                                        const std::string& new_bytes) {
    // p and q are the ends of what is already accounted for in the old and the new file. After
    // each difference they move past its bytes on their own side, so they drift apart by the net
    // length inserted or deleted.
    std::uint64_t p = 0, q = 0;
    for (const Found& f : run.found) {
      const AlignedDifference& d = f.difference;
      ASSERT_TRUE(d.old_length || d.new_length);
      // Has to hold before the next line subtracts: the values are unsigned, and an offset below p
      // would wrap. A new offset below q needs no check of its own, as its wrapped distance cannot
      // equal the old one.
      ASSERT_GE(d.old_offset, p);
      ASSERT_EQ(d.old_offset - p, d.new_offset - q) << "the stretch before a difference has one length in both";
      ASSERT_EQ(old_bytes.substr(p, d.old_offset - p), new_bytes.substr(q, d.new_offset - q));
      ASSERT_EQ(f.old_bytes, old_bytes.substr(d.old_offset, d.old_length));
      ASSERT_EQ(f.new_bytes, new_bytes.substr(d.new_offset, d.new_length));
      p = d.old_offset + d.old_length;
      q = d.new_offset + d.new_length;
    }
    // The rest after the last difference has to be equal too. With no differences p and q are
    // still 0, so this compares the whole files.
    ASSERT_EQ(old_bytes.substr(p), new_bytes.substr(q));
    EXPECT_EQ(run.outcome.verdict, run.found.empty() ? engine::Verdict::same : engine::Verdict::differ);
    EXPECT_EQ(run.outcome.counts.differences, run.found.size());
  }

  engine_test::TempDir dir_;
  std::atomic<bool> never_{false};
};

struct Case {
  const char* name;
  std::string old_bytes, new_bytes;
  std::vector<AlignedDifference> expected;
};

// Takes the bytes by value, so the caller's string stays unchanged and can serve several cases.
std::string with_inserted(std::string bytes, size_t at, const std::string& inserted) {
  return bytes.insert(at, inserted);
}

TEST_F(HexAlign, FindsWhereTheFilesAgreeAgain) {
  // The fixed seed makes each run use the same bytes. The strings below draw from one generator in
  // turn, so adding or reordering a draw changes those after it.
  test_random::Random random{22};
  const std::string base = random_bytes(random, 4000);
  const std::string zeros(4096, '\0');
  std::string changed = base;
  // The complement differs from the byte in any case, so the changed run is exactly the ten bytes
  // from 200 to 209.
  for (size_t i = 200; i < 210; ++i) changed[i] = static_cast<char>(~changed[i]);
  std::string zero_changed = zeros;
  zero_changed[1000] = 'X';
  const std::string big = random_bytes(random, 8 << 20);
  const std::string inserted_100k = random_bytes(random, 100 << 10);
  const std::string other = random_bytes(random, 4000);

  // An expected entry reads old offset, old length, new offset, new length. For the two close
  // insertions the one at 140 is made first, so that the one at 100 doesn't shift its place; its
  // new offset is then 140 + 3 = 143.
  const Case cases[] = {
      {"insertion at the start", base, "XYZ" + base, {{0, 0, 0, 3}}},
      {"insertion in the middle", base, with_inserted(base, 1500, "12345"), {{1500, 0, 1500, 5}}},
      {"insertion at the end", base, base + "1234567", {{4000, 0, 4000, 7}}},
      {"deletion", base, base.substr(0, 300) + base.substr(304), {{300, 4, 300, 0}}},
      {"changed run", base, changed, {{200, 10, 200, 10}}},
      {"insertion into a run of zeros", zeros, with_inserted(zeros, 0x25, "ABC"), {{0x25, 0, 0x25, 3}}},
      {"a changed byte in a run of zeros", zero_changed, zeros, {{1000, 1, 1000, 1}}},
      {"two insertions close together", base, with_inserted(with_inserted(base, 140, "abcde"), 100, "xyz"),
       {{100, 0, 100, 3}, {140, 0, 143, 5}}},
      {"a 100 KB insertion into 8 MB", big, with_inserted(big, 3 << 20, inserted_100k),
       {{3 << 20, 0, 3 << 20, 100 << 10}}},
      {"a 100 KB deletion from 8 MB", with_inserted(big, 5 << 20, inserted_100k), big,
       {{5 << 20, 100 << 10, 5 << 20, 0}}},
      {"identical files", base, base, {}},
      {"unrelated files", base, other, {{0, 4000, 0, 4000}}},
      {"an empty old file", "", base, {{0, 0, 0, 4000}}},
      {"an empty new file", base, "", {{0, 4000, 0, 0}}},
      {"a changed last byte", base, base.substr(0, 3999) + static_cast<char>(~base[3999]), {{3999, 1, 3999, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Aligned run = compare(c.old_bytes, c.new_bytes);
    // This pins the exact places; the check after it compares the reported bytes and the stretches
    // between them with the files.
    EXPECT_EQ(run.differences(), c.expected);
    expect_turns_old_into_new(run, c.old_bytes, c.new_bytes);
  }
}

// Longer than what is held at a difference, so only the files' lengths tell
// the insertion from a changed run.
TEST_F(HexAlign, ThreeBytesInsertedIntoZerosBeyondReachAreOneInsertion) {
  const std::string zeros(engine::kReach + (4 << 20), '\0');
  const Aligned run = compare(zeros, with_inserted(zeros, 0x25, "ABC"));
  // Taking the three bytes for changed ones would leave three zeros over at the end as a second
  // difference. The inserted count would be 3 then as well, so it is this list that tells the two
  // apart.
  EXPECT_EQ(run.differences(), (std::vector<AlignedDifference>{{0x25, 0, 0x25, 3}}));
  EXPECT_EQ(run.outcome.counts.inserted, 3u);
}

// A rest longer than the reach is told in pieces of kReach bytes.
TEST_F(HexAlign, ALongTailComesInPieces) {
  test_random::Random random{7};
  const std::string tail = random_bytes(random, engine::kReach + 5);
  const Aligned run = compare("same", "same" + tail);
  // The old offset stays 4 in both pieces, as no old byte is used up; only the new offset moves on
  // by kReach.
  EXPECT_EQ(run.differences(),
            (std::vector<AlignedDifference>{{4, 0, 4, engine::kReach}, {4, 0, 4 + engine::kReach, 5}}));
  EXPECT_EQ(run.outcome.counts.inserted, tail.size());
}

struct EditedPair {
  std::string old_bytes, new_bytes;
  std::uint64_t cost = 0;  // bytes inserted, deleted and changed
};

// Edits of 1 to 64 bytes (insertions, deletions, changes) at least `gap`
// bytes apart; `alphabet` bytes values in the file (256: random).
EditedPair edited_pair(test_random::Random& random, size_t size, size_t gap, unsigned alphabet) {
  EditedPair pair;
  for (size_t i = 0; i < size; ++i) pair.old_bytes += static_cast<char>(random.below(alphabet));
  for (size_t at = 0; at < size;) {
    // The kept stretch is cut to what is left, and the loop ends once it reaches the end, so an
    // edit starts only where an old byte remains. With size 0 both files stay empty at cost 0.
    const size_t keep = std::min(size - at, gap + random.below(3000));
    pair.new_bytes += pair.old_bytes.substr(at, keep);
    at += keep;
    if (at >= size) break;
    const size_t length = 1 + random.below(64);
    switch (random.below(3)) {
      case 0:
        for (size_t i = 0; i < length; ++i) pair.new_bytes += static_cast<char>(random.below(alphabet));
        pair.cost += length;
        break;
      case 1:
        // Counts only bytes that exist: a deletion of 64 with 10 left costs 10. The cost is taken
        // before `at` moves, since `size - at` would wrap afterwards.
        pair.cost += std::min(length, size - at);
        at += length;
        break;
      default:
        for (size_t i = 0; i < length && at < size; ++i, ++at) {
          // XOR with a value that is never 0 changes the byte for certain, so each step really
          // costs one. This needs an alphabet of at least 2, and can give a value outside it: 2 ^
          // 1 is 3.
          pair.new_bytes += static_cast<char>(pair.old_bytes[at] ^ (1 + random.below(alphabet - 1)));
          ++pair.cost;
        }
    }
  }
  return pair;
}

std::uint64_t cost_of(const engine::AlignedCounts& counts) { return counts.deleted + counts.inserted + counts.changed; }

TEST_F(HexAlign, RandomPairsAreTurnedIntoEachOtherAtNoMoreCostThanTheirEdits) {
  test_random::Random random{2201};
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const EditedPair pair = edited_pair(random, random.below(60000), 16, 256);
    const Aligned run = compare(pair.old_bytes, pair.new_bytes);
    expect_turns_old_into_new(run, pair.old_bytes, pair.new_bytes);
    // A bound, not an equality, because a cheaper way can exist: 64 bytes inserted, 16 kept and 64
    // deleted cost 128, but the same stretch told as one changed run costs at most 80.
    EXPECT_LE(cost_of(run.outcome.counts), pair.cost);
  }
}

// Few byte values (long runs, many repeats) can mislead the matching into
// more differences, never into wrong ones.
TEST_F(HexAlign, PairsOfFewByteValuesAreTurnedIntoEachOther) {
  test_random::Random random{2202};
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    // A gap of 1 and two to four byte values put edits close together among many chance matches,
    // so only correctness is checked here and not the cost.
    const EditedPair pair = edited_pair(random, random.below(30000), 1, 2 + random.below(3));
    expect_turns_old_into_new(compare(pair.old_bytes, pair.new_bytes), pair.old_bytes, pair.new_bytes);
  }
}

TEST_F(HexAlign, OneFileUnderTwoNamesIsReadOnceAndEqual) {
  const std::string name = dir_.write("one", "some bytes");
  engine::InputFile file(name, never_);
  Collect sink;
  // The same InputFile object is passed for both sides, not two objects opened on one name.
  const engine::AlignedOutcome outcome = engine::compare_aligned(file, file, never_, sink);
  EXPECT_EQ(outcome.verdict, engine::Verdict::same);
  EXPECT_EQ(outcome.old_length, 10u);
  EXPECT_TRUE(sink.found.empty());
}

TEST_F(HexAlign, AStopEndsTheRun) {
  const std::string old_name = dir_.write("old", std::string(1 << 20, 'a'));
  const std::string new_name = dir_.write("new", std::string(1 << 20, 'b'));
  // Set before the files are opened. They differ from the first byte on, so an empty sink shows
  // that the stop kept differences from being reported, not that there were none.
  std::atomic<bool> stop{true};
  engine::InputFile old_file(old_name, stop), new_file(new_name, stop);
  Collect sink;
  const engine::AlignedOutcome outcome = engine::compare_aligned(old_file, new_file, stop, sink);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(sink.found.empty());
}

}  // namespace
