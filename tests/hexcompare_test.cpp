// The hex comparison over two files read as streams: the rows it reports and
// their five texts, rows across the reading windows, and stopping.
#include "engine/hexcompare.h"
#include "run/format.h"
#include "engine_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
  std::string offset, oldHex, oldData, newHex, newData;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(r.offset) << ", " << ::testing::PrintToString(r.oldHex) << ", "
      << ::testing::PrintToString(r.oldData) << ", " << ::testing::PrintToString(r.newHex) << ", "
      << ::testing::PrintToString(r.newData) << "}";
}

// A hex string: the high digits above the low digits, each line filled up to 16.
std::string hex(std::string high, std::string low) {
  high.resize(16, ' ');
  low.resize(16, ' ');
  return high + "\n" + low;
}
const std::string kBlank = hex("", "");

Row rowOf(const engine::HexRow& r) {
  run::HexRowTexts t = run::format_hex_row(r);
  return {t.offset, t.old_hex, t.old_data, t.new_hex, t.new_data};
}

// The worked example: the old file has "o" where the new has "a", and two more bytes.
const Row kExampleRow0{"000000\n", hex("5662776662676762", "48501593b022f7e0"), "The quick brown ",
                       hex("5662776662676762", "48501593b02217e0"), "The quick brawn "};
const Row kExampleRow1{"000010\n", hex("6670", "6f8a"), "fox ", hex("66", "6f"), "fo"};

struct HexRun {
  std::vector<engine::HexRow> rows;
  engine::HexOutcome outcome;
};

class HexCompare : public ::testing::Test {
 protected:
  HexRun compare(const std::string& oldFile, const std::string& newFile, bool showAll = false,
                 const std::function<void(size_t)>& afterAdd = {}) {
    engine::InputFile oldInput(dir_.write("old", oldFile), stop_);
    engine::InputFile newInput(dir_.write("new", newFile), stop_);
    engine_test::Collect<engine::HexRow> sink;
    sink.after_add = afterAdd;
    engine::HexOptions options;
    options.show_all = showAll;
    HexRun run;
    run.outcome = engine::compare_hex(oldInput, newInput, options, stop_, sink);
    run.rows = sink.items;
    return run;
  }
  std::vector<Row> rows(const std::string& oldFile, const std::string& newFile, bool showAll = false) {
    std::vector<Row> texts;
    for (const engine::HexRow& r : compare(oldFile, newFile, showAll).rows) texts.push_back(rowOf(r));
    return texts;
  }
  // A run into the results as the window keeps them: rows read back from the files.
  void store(const std::string& oldPath, const std::string& newPath, bool showAll = false) {
    engine::InputFile oldInput(oldPath, stop_);
    engine::InputFile newInput(newPath, stop_);
    engine::HexWriter writer(results_);
    engine::HexOptions options;
    options.show_all = showAll;
    engine::compare_hex(oldInput, newInput, options, stop_, writer);
  }
  std::vector<Row> stored() const {
    std::vector<engine::HexRow> read(results_.size());
    EXPECT_EQ(results_.rows(0, read.data(), read.size()), read.size());
    std::vector<Row> texts;
    for (const engine::HexRow& r : read) texts.push_back(rowOf(r));
    return texts;
  }
  std::vector<Row> storedRows(const std::string& oldFile, const std::string& newFile, bool showAll = false) {
    store(dir_.write("old", oldFile), dir_.write("new", newFile), showAll);
    return stored();
  }

  engine_test::TempDir dir_;
  std::atomic<bool> stop_{false};
  engine::HexResults results_;
};

TEST_F(HexCompare, WorkedExampleReportsBothRows) {
  HexRun run = compare("The quick brown fox\n", "The quick brawn fo");
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(rowOf(run.rows[0]), kExampleRow0);
  EXPECT_EQ(rowOf(run.rows[1]), kExampleRow1);
  EXPECT_EQ(run.outcome.verdict, engine::Verdict::differ);
  EXPECT_FALSE(run.outcome.stopped);
}

struct RowsCase {
  const char* name;
  std::string oldFile, newFile;
  bool showAll;
  std::vector<Row> rows;
};

class HexRows : public HexCompare, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(HexRows, ReportsExactlyTheseRows) {
  EXPECT_EQ(rows(GetParam().oldFile, GetParam().newFile, GetParam().showAll), GetParam().rows);
}

TEST_P(HexRows, TheResultsReadTheSameRowsBackFromTheFiles) {
  EXPECT_EQ(storedRows(GetParam().oldFile, GetParam().newFile, GetParam().showAll), GetParam().rows);
}

const std::string kFox = "The quick brown fox\n";
const std::string kDigits = "0123456789ABCDEF";
const std::string kOddBytes{"\x0a\x09\x00\x7f\x80\xff\x20\x4f\x7e\x1f", 10};

INSTANTIATE_TEST_SUITE_P(
    Cases, HexRows,
    ::testing::Values(
        RowsCase{"IdenticalFilesShowOnlyTheLastRow", kFox, kFox, false,
                 {{"000010\n", hex("6670", "6f8a"), "fox ", hex("6670", "6f8a"), "fox "}}},
        RowsCase{"IdenticalFilesOfWholeRowsShowARowPastBothEnds", kDigits + kDigits, kDigits + kDigits, false,
                 {{"000020\n", kBlank, "", kBlank, ""}}},
        RowsCase{"TwoEmptyFiles", "", "", false, {{"000000\n", kBlank, "", kBlank, ""}}},
        RowsCase{"OneEmptyFileReportsEveryRow", "", kFox, false,
                 {{"000000\n", kBlank, "", hex("5662776662676762", "48501593b022f7e0"), "The quick brown "},
                  {"000010\n", kBlank, "", hex("6670", "6f8a"), "fox "}}},
        RowsCase{"APrefixReportsFromTheRowWhereItEnds", kDigits + kDigits + "01234567", kDigits + "0123", false,
                 {{"000010\n", hex("3333333333444444", "0123456789123456"), kDigits, hex("3333", "0123"), "0123"},
                  {"000020\n", hex("33333333", "01234567"), "01234567", kBlank, ""}}},
        RowsCase{"ShowAllDataReportsEqualRows", kFox, kFox, true,
                 {{"000000\n", hex("5662776662676762", "48501593b022f7e0"), "The quick brown ",
                   hex("5662776662676762", "48501593b022f7e0"), "The quick brown "},
                  {"000010\n", hex("6670", "6f8a"), "fox ", hex("6670", "6f8a"), "fox "}}},
        RowsCase{"UnprintableBytesShowAsSpacesAndDigitsInLowerCase", kOddBytes, kOddBytes, false,
                 {{"000000\n", hex("00078f2471", "a90f0f0fef"), "       O~ ", hex("00078f2471", "a90f0f0fef"),
                   "       O~ "}}},
        RowsCase{"OffsetsInUpperCase", std::string(176, 'a'), std::string(165, 'a') + "b" + std::string(10, 'a'),
                 false,
                 {{"0000A0\n", hex(std::string(16, '6'), std::string(16, '1')), std::string(16, 'a'),
                   hex(std::string(16, '6'), "1111121111111111"), "aaaaabaaaaaaaaaa"},
                  {"0000B0\n", kBlank, "", kBlank, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HexCompare, OffsetsFromSixteenMebibytesHaveSevenDigits) {
  const size_t size = 0x1000010;
  std::string oldFile(size, 'x');
  std::string newFile = oldFile;
  newFile[0xFFFFF5] = 'y';
  newFile[0x1000003] = 'y';
  std::vector<Row> found = rows(oldFile, newFile);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].offset, "FFFFF0\n");
  EXPECT_EQ(found[1], (Row{"1000000\n", hex(std::string(16, '7'), std::string(16, '8')), std::string(16, 'x'),
                          hex(std::string(16, '7'), "8889888888888888"), "xxxyxxxxxxxxxxxx"}));
  EXPECT_EQ(found[2], (Row{"1000010\n", kBlank, "", kBlank, ""}));
}

// Files are read in windows of a quarter mebibyte: rows on either side of a
// window's edge, files that end within a window or right at its edge, and a
// file that goes on for windows after the other has ended.
TEST_F(HexCompare, RowsAcrossTheReadingWindowsAreReportedOnce) {
  const size_t window = 256 * 1024;
  std::string base(2 * window + 40, 'w');
  std::string changed = base;
  changed[window - 1] = 'v';
  changed[window] = 'v';
  std::vector<engine::HexRow> found = compare(base, changed).rows;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].row, window / 16 - 1);
  EXPECT_EQ(found[1].row, window / 16);
  EXPECT_EQ(found[2].row, (2 * window + 40) / 16);
  EXPECT_EQ(found[2].old_count, 8);

  found = compare(std::string(window, 'a'), std::string(window, 'a')).rows;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].row, window / 16);
  EXPECT_EQ(found[0].old_count + found[0].new_count, 0);

  HexRun run = compare(std::string(3 * window + 5, 'a'), std::string(20, 'a'));
  ASSERT_EQ(run.rows.size(), (3 * window + 5) / 16);  // every row from offset 16 on
  EXPECT_EQ(run.rows.front().row, 1u);
  EXPECT_EQ(run.rows.front().new_count, 4);
  EXPECT_EQ(run.rows.back().old_count, 5);
  EXPECT_EQ(run.outcome.verdict, engine::Verdict::differ);
}

TEST_F(HexCompare, VerdictIsSameOnlyForIdenticalFiles) {
  EXPECT_EQ(compare(kFox, kFox).outcome.verdict, engine::Verdict::same);
  EXPECT_EQ(compare(kFox, kFox, true).outcome.verdict, engine::Verdict::same);
  EXPECT_EQ(compare("", "").outcome.verdict, engine::Verdict::same);
  EXPECT_EQ(compare(kFox, kFox + "x").outcome.verdict, engine::Verdict::differ);
  EXPECT_EQ(compare(kDigits, kDigits + kDigits).outcome.verdict, engine::Verdict::differ);
}

TEST_F(HexCompare, AStopRequestEndsTheRunWithoutAnotherRow) {
  std::string oldFile(16 * 100, 'a'), newFile(16 * 100, 'b');
  HexRun run = compare(oldFile, newFile, false, [this](size_t rows) {
    if (rows == 3) stop_ = true;
  });
  EXPECT_EQ(run.rows.size(), 3u);
  EXPECT_TRUE(run.outcome.stopped);
}

TEST_F(HexCompare, AFileThatCannotBeReadToItsEndIsTold) {
  engine::InputFile oldInput("/proc/self/mem", stop_);
  engine::InputFile newInput(dir_.write("new", "abc"), stop_);
  engine_test::Collect<engine::HexRow> sink;
  engine::HexOutcome outcome = engine::compare_hex(oldInput, newInput, {}, stop_, sink);
  EXPECT_EQ(outcome.problem.kind, engine::FileProblem::Kind::read_error);
  EXPECT_TRUE(outcome.old_file);
}

// A file read in place that shrinks meanwhile: the bytes behind its new end
// cannot be read, which is told as a read error of that file, not a crash.
TEST_F(HexCompare, AFileThatShrinksWhileItIsReadIsToldAsAReadErrorOfThatFile) {
  std::string oldFile(40 << 20, 'a'), newFile = oldFile;
  newFile[0] = 'b';
  newFile[8 << 20] = 'b';
  const std::string oldPath = dir_.write("old", oldFile), newPath = dir_.write("new", newFile);
  for (bool oldShrinks : {true, false}) {
    SCOPED_TRACE(oldShrinks ? "the old file shrinks" : "the new file shrinks");
    dir_.write("old", oldFile);
    dir_.write("new", newFile);
    engine::InputFile oldInput(oldPath, stop_);
    engine::InputFile newInput(newPath, stop_);
    engine_test::Collect<engine::HexRow> sink;
    sink.after_add = [&](size_t rows) {
      if (rows == 1) {
        ASSERT_EQ(truncate((oldShrinks ? oldPath : newPath).c_str(), 1 << 20), 0);
      }
    };
    engine::HexOutcome outcome = engine::compare_hex(oldInput, newInput, {}, stop_, sink);
    EXPECT_EQ(outcome.problem.kind, engine::FileProblem::Kind::read_error);
    EXPECT_EQ(outcome.old_file, oldShrinks);
    EXPECT_EQ(sink.items.size(), 1u);
  }
}

// Sizes around the reading window of 16 MiB against a small file, both ways:
// every row of the longer file past the small one's end is reported, the
// last row too, and no byte is read outside a window.
TEST_F(HexCompare, FilesAroundTheWindowSizeAgainstASmallFile) {
  constexpr off_t kWindow = 16 << 20;
  const std::string small = dir_.write("small", "abc");
  for (off_t size : {kWindow - 1, kWindow, kWindow + 1}) {
    const std::string big = dir_.file("big");
    { std::ofstream(big, std::ios::binary) << ""; }
    ASSERT_EQ(truncate(big.c_str(), size), 0);
    for (bool bigIsOld : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (bigIsOld ? " bytes against 3" : " bytes, 3 against them"));
      engine::InputFile bigInput(big, stop_), smallInput(small, stop_);
      engine_test::Count<engine::HexRow> sink;
      engine::HexOutcome outcome = bigIsOld ? engine::compare_hex(bigInput, smallInput, {}, stop_, sink)
                                            : engine::compare_hex(smallInput, bigInput, {}, stop_, sink);
      EXPECT_FALSE(outcome.problem);
      EXPECT_EQ(outcome.verdict, engine::Verdict::differ);
      EXPECT_EQ(sink.count, static_cast<size_t>((size + 15) / 16 + (size % 16 == 0 ? 1 : 0)));
    }
  }
}

// Two names for one file: it is read once and compares equal.
TEST_F(HexCompare, OneFileGivenAsBothIsReadOnceAndEqual) {
  engine::InputFile input(dir_.write("one", std::string(40 << 20, 'x') + "tail"), stop_);
  engine_test::Collect<engine::HexRow> sink;
  engine::HexOutcome outcome = engine::compare_hex(input, input, {}, stop_, sink);
  EXPECT_EQ(outcome.verdict, engine::Verdict::same);
  ASSERT_EQ(sink.items.size(), 1u);  // the last row only
  EXPECT_FALSE(sink.items[0].differs());
  EXPECT_EQ(sink.items[0].old_count, 4);
}

// Rows of several runs, across the reading windows, some rows consecutive and
// some apart: read back in blocks that cross runs and stretches, they are the
// rows the comparison reported.
TEST_F(HexCompare, RowsReadBackAcrossRunsAreTheRowsReported) {
  std::string oldFile(17 << 20, 'a'), newFile = oldFile + "tail";
  for (size_t at : {size_t{5}, size_t{16}, size_t{17}, size_t{40}, size_t{(16 << 20) - 3}, size_t{(16 << 20) + 20}})
    newFile[at] = 'b';
  std::vector<Row> reported = rows(oldFile, newFile);
  const std::vector<Row> shownAll = rows("short", "shorter", true);
  reported.insert(reported.end(), shownAll.begin(), shownAll.end());
  store(dir_.write("old", oldFile), dir_.write("new", newFile));
  store(dir_.write("old2", "short"), dir_.write("new2", "shorter"), true);
  EXPECT_EQ(stored(), reported);
  for (size_t from = 0; from < reported.size(); ++from) {
    engine::HexRow r;
    ASSERT_EQ(results_.rows(from, &r, 1), 1u);
    EXPECT_EQ(rowOf(r), reported[from]) << "row " << from;
  }
}

// A pipe cannot be read again: its bytes are kept, as far as it has any; the
// other file's are read back.
TEST_F(HexCompare, APipesBytesAreKeptAndTheOtherFilesReadBack) {
  const std::string fifo = dir_.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string content = std::string(100'000, 'p') + "end";
  const std::string other = dir_.write("other", std::string(200'003, 'p'));
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << content; });
  store(fifo, other, true);
  writer.join();
  EXPECT_EQ(stored(), rows(content, std::string(200'003, 'p'), true));
}

// A file changed after the run gives its side no bytes and is told; the
// other side is still read.
TEST_F(HexCompare, AFileChangedAfterTheRunIsToldAndShowsNoBytes) {
  const std::string oldPath = dir_.write("old", kFox), newPath = dir_.write("new", "The quick brawn fo");
  store(oldPath, newPath, true);
  EXPECT_FALSE(results_.changed());
  struct Change {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"rewritten in place", [&] {
         const auto modified = std::filesystem::last_write_time(newPath);
         std::ofstream(newPath, std::ios::binary) << "THE QUICK BRAWN FO";
         std::filesystem::last_write_time(newPath, modified + std::chrono::seconds(1));
       }},
      {"cut short", [&] { std::filesystem::resize_file(newPath, 3); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    const engine::HexResults::Changed changed = results_.changed();
    EXPECT_FALSE(changed.old_file);
    EXPECT_TRUE(changed.new_file);
    const engine::HexRow r = results_.row(0);
    EXPECT_EQ(r.old_count, 16);
    EXPECT_EQ(r.new_count, 0);
  }
}

// A file renamed over after the run is still read as it was compared: the
// results hold the compared file open.
TEST_F(HexCompare, AFileReplacedAfterTheRunIsReadAsItWasCompared) {
  const std::string oldPath = dir_.write("old", kFox), newPath = dir_.write("new", "The quick brawn fo");
  store(oldPath, newPath);
  const std::vector<Row> before = stored();
  std::filesystem::rename(dir_.write("other", "something else entirely"), newPath);
  EXPECT_EQ(stored(), before);
  EXPECT_FALSE(results_.changed());
}

}  // namespace