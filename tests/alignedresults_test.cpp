// The aligned results the window keeps: rows by difference, the row of an
// old offset, and the bytes read back from the files, written as batch mode
// writes them.
#include "run/alignedresults.h"

#include "engine_fixture.h"
#include "run/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AlignedDifference;
using engine_test::TempDir;

// An offset past the end makes substr throw, while a length running past the end is cut. A length
// of 0, as on the old side of an insertion, gives an empty string.
std::string bytes_of(const std::string& file, std::uint64_t offset, std::uint64_t length) {
  return file.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
}

// The span owns nothing. Given a temporary string, it is good only until the end of the full
// expression that made it.
std::span<const unsigned char> span_of(const std::string& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

class AlignedResultsTest : public ::testing::Test {
 protected:
  // Old: 200,000 bytes; new: 100 KB inserted at 1,000, the byte at 150,000 changed.
  void SetUp() override {
    // Since 7 and 26 share no factor, each run of 26 bytes holds every letter once, and i / 26
    // shifts the next run by one, so the text repeats only after 676 bytes. Neither \x01 nor #
    // occurs in it.
    for (size_t i = 0; i < 200000; ++i) old_bytes += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    const std::string inserted(100 * 1024, '\x01');
    new_bytes = old_bytes.substr(0, 1000) + inserted + old_bytes.substr(1000);
    // The insertion lies before this byte, so old offset 150,000 is new offset 150,000 + 102,400 =
    // 252,400.
    new_bytes[150000 + inserted.size()] = '#';
    differences = {{1000, 0, 1000, inserted.size()}, {150000, 1, 150000 + inserted.size(), 1}};
    results.clear(dir.write("old", old_bytes), dir.write("new", new_bytes));
    // The differences are handed over directly, with no comparison run, so the expected rows
    // depend on this list alone.
    for (const AlignedDifference& d : differences) results.difference(d, {}, {});
    // The rows are counted only after this call; a failure here keeps the test body from running.
    ASSERT_TRUE(results.take_arrived());
  }

  TempDir dir;
  std::string old_bytes, new_bytes;
  std::vector<AlignedDifference> differences;
  run::AlignedResults results;
};

TEST_F(AlignedResultsTest, RowsAreCountedByDifferenceAndAnOldOffsetFindsItsRow) {
  // 102,400 bytes at 16 a row make rows 0 to 6399; the changed byte has row 6400 to itself.
  const size_t inserted_rows = 100 * 1024 / 16;
  EXPECT_EQ(results.rows(), inserted_rows + 1);
  EXPECT_EQ(results.first_row(1), inserted_rows);
  EXPECT_EQ(results.locate(inserted_rows - 1), (std::pair<size_t, std::uint64_t>{0, inserted_rows - 1}));
  const engine::AlignedCounts counts = results.counts();
  EXPECT_EQ(counts.differences, 2u);
  EXPECT_EQ(counts.inserted, 100u * 1024);
  EXPECT_EQ(counts.changed, 1u);
  struct Case {
    std::uint64_t offset;
    size_t row;
  };
  // An offset between differences goes to the next one: 1001 is past the insertion, which covers
  // no old bytes, and gives 6400. Past the last difference the answer is rows(), 6401, one beyond
  // the last row.
  for (const Case& c : std::vector<Case>{{0, 0}, {1000, 0}, {1001, inserted_rows}, {150000, inserted_rows},
                                         {150001, results.rows()}}) {
    EXPECT_EQ(results.row_at_old_offset(c.offset), c.row) << c.offset;
  }
}

TEST_F(AlignedResultsTest, RowsAndTheWrittenTextAreReadBackFromTheFilesAsBatchModeWritesThem) {
  const run::AlignedResults::RowBytes last = results.row_bytes(results.rows() - 1);
  EXPECT_EQ(std::string(last.old_bytes, last.old_bytes + last.old_count), old_bytes.substr(150000, 1));
  EXPECT_EQ(std::string(last.new_bytes, last.new_bytes + last.new_count), "#");
  std::string expected, written;
  for (const AlignedDifference& d : differences)
    run::append_aligned_difference(expected, d, span_of(bytes_of(old_bytes, d.old_offset, d.old_length)),
                                   span_of(bytes_of(new_bytes, d.new_offset, d.new_length)));
  // The text is appended, so it may come in any number of pieces.
  results.write([&](std::string_view text) { written += text; });
  EXPECT_EQ(written, expected);
}

TEST(AlignedResults, DifferencesPastTheMostKeptAreCountedButNotShown) {
  run::AlignedResults results(2);
  // With a limit of 2, the differences at 0 and 10 are kept and the one at 20 is only counted.
  for (std::uint64_t i = 0; i < 3; ++i) results.difference({10 * i, 1, 10 * i, 1}, {}, {});
  results.take_arrived();
  EXPECT_EQ(results.differences(), 2u);
  EXPECT_EQ(results.counts().differences, 3u);
  EXPECT_TRUE(results.dropped());
  results.clear();
  EXPECT_FALSE(results.dropped());
  EXPECT_EQ(results.rows(), 0u);
}

}  // namespace

namespace {

// The files are held open from the run on: one renamed over is still read
// as it was compared; one changed in place is told and gives no bytes.
TEST_F(AlignedResultsTest, AFileReplacedIsReadAsComparedAndOneChangedIsToldAndShowsNoBytes) {
  const size_t changed_row = results.first_row(1);
  const auto before = results.row_bytes(changed_row);
  // The rename gives the name to another file, while the open handle keeps the compared one.
  // Reading by name would find 14 bytes and nothing at offset 252,400.
  std::filesystem::rename(dir.write("other", "something else"), dir.file("new"));
  const auto replaced = results.row_bytes(changed_row);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(replaced.new_bytes), replaced.new_count),
            std::string(reinterpret_cast<const char*>(before.new_bytes), before.new_count));
  EXPECT_FALSE(results.changed());

  // Resizing alters the very file held open, unlike the rename.
  std::filesystem::resize_file(dir.file("old"), 10);
  EXPECT_TRUE(results.changed().old_file);
  EXPECT_FALSE(results.changed().new_file);
  const auto changed = results.row_bytes(changed_row);
  EXPECT_EQ(changed.old_count, 0u);
  // The new side still gives its byte: a change blanks only the file it happened to.
  EXPECT_EQ(changed.new_count, 1u);
}

}  // namespace
