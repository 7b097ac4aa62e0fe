// The hex comparison run on its worker thread against the hex result view:
// the rows and their five strings, the blocks and the messages that carry
// them, stopping, Refresh, and a view that runs out of memory.
#include "engine/hexcompare.h"
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "shell/hexview.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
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

Row rowOf(const HEXRECORD* r) { return {r->pszOffset, r->pszOldHex, r->pszOldData, r->pszNewHex, r->pszNewData}; }

// The worked example: the old file has "o" where the new has "a", and two more bytes.
const Row kExampleRow0{"000000\n", hex("5662776662676762", "48501593b022f7e0"), "The quick brown ",
                       hex("5662776662676762", "48501593b02217e0"), "The quick brawn "};
const Row kExampleRow1{"000010\n", hex("6670", "6f8a"), "fox ", hex("66", "6f"), "fo"};

// ---------------------------------------------------------------- the stand-in main window

std::vector<std::string> received;
std::function<void(ULONG msg, int nth)> beforeRequest;
std::function<void(ULONG msg, int nth)> afterRequest;
int allocRequests = 0;
int insertRequests = 0;
bool hexDone = false;

void serve(ULONG msg, int nth, void (*handler)()) {
  if (beforeRequest) beforeRequest(msg, nth);
  handler();
  if (afterRequest) afterRequest(msg, nth);
}

// Logs the hex messages and serves the worker's two requests as the main window does.
MRESULT stand_in_main(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_HEX_ALLOC_RECORDS:
      received.push_back("alloc " + std::to_string(linesdone.load()));
      serve(msg, ++allocRequests, hex_alloc_records);
      break;
    case UM_HEX_INSERT_RECORDS:
      received.push_back("insert " + std::to_string(linesdone.load()));
      serve(msg, ++insertRequests, hex_insert_records);
      break;
    case UM_HEX_DONE:
      received.push_back("done");
      hexDone = true;
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class HexCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "HexTestMain", stand_in_main, 0, 0);
    hwndmain = WinCreateWindow(HWND_DESKTOP, "HexTestMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    hwnd_container = WinCreateWindow(hwndmain, WC_CONTAINER, "", CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 0, 0,
                                     hwndmain, HWND_TOP, 120, nullptr, nullptr);
    ASSERT_NE(hwnd_container, 0u);
    define_container();
    hexshowalldata = 0;
    hexdisp_cnt = 10;
    stop_requested = 0;
    received.clear();
    beforeRequest = afterRequest = nullptr;
    allocRequests = insertRequests = 0;
  }

  void TearDown() override {
    reset_hex();
    pm::resetForTests();
    hwndmain = hwnd_container = 0;
    oldstart = olddata = newstart = newdata = nullptr;
    oldlength = newlength = 0;
    beforeRequest = afterRequest = nullptr;
    hexshowalldata = 0;
    hexdisp_cnt = 10;
    stop_requested = 0;
  }

  // Images as file loading leaves them: the bytes and one line feed behind.
  void load(std::string_view oldFile, std::string_view newFile) {
    oldImage.assign(oldFile.begin(), oldFile.end());
    oldImage.push_back('\n');
    newImage.assign(newFile.begin(), newFile.end());
    newImage.push_back('\n');
    oldstart = olddata = oldImage.data();
    oldlength = oldFile.size();
    newstart = newdata = newImage.data();
    newlength = newFile.size();
  }

  // Starts the worker, as run control does, and handles its messages until UM_HEX_DONE.
  void run() {
    hexDone = false;
    ThreadID = 0xFFFF;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, hexcompare, 0, 0, 4096), NO_ERROR);
    EXPECT_TRUE(pm::headless::runUntil([] { return hexDone; }));
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    pm::pumpPending();  // nothing may follow UM_HEX_DONE
    EXPECT_EQ(ThreadID.load(), 0u);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "done");
  }

  static std::string messages() {
    std::string all;
    for (const auto& m : received) all += (all.empty() ? "" : ", ") + m;
    return all;
  }

  static pm::ContainerData& view() { return *pm::window(hwnd_container)->as<pm::ContainerData>(); }

  static std::vector<Row> shown() {
    std::vector<Row> rows;
    for (MINIRECORDCORE* r : view().records) rows.push_back(rowOf(reinterpret_cast<HEXRECORD*>(r)));
    return rows;
  }

  // The filled records of each listed block, as printing walks them.
  static std::vector<std::vector<Row>> listedBlocks() {
    std::vector<std::vector<Row>> blocks;
    for (HEXBLOCK* node = ptrprecordFirst; node; node = node->pNext) {
      blocks.emplace_back();
      for (auto* r = node->pFirstRecord; r && r->pszOffset;
           r = reinterpret_cast<HEXRECORD*>(r->core.preccNextRecord))
        blocks.back().push_back(rowOf(r));
    }
    return blocks;
  }

  static std::vector<size_t> filledPerBlock() {
    std::vector<size_t> counts;
    for (const auto& block : listedBlocks()) counts.push_back(block.size());
    return counts;
  }

  static std::vector<Row> listed() {
    std::vector<Row> rows;
    for (const auto& block : listedBlocks()) rows.insert(rows.end(), block.begin(), block.end());
    return rows;
  }

  static size_t allocatedRecords() { return view().store.count(); }

  std::vector<char> oldImage, newImage;
};

TEST_F(HexCompare, ViewIsDefinedWithFiveTwoLineColumnsAndAMonospacedFont) {
  const pm::ContainerData& c = view();
  EXPECT_EQ(c.cnrinfo.flWindowAttr, 0x8608u);
  EXPECT_EQ(c.cnrinfo.xVertSplitbar, 16);
  EXPECT_EQ(c.title, "Hex Compare");
  ASSERT_EQ(c.columns.size(), 5u);
  const char* titles[] = {"Offset\n (HEX)", "Old File\n0123456789ABCDEF", "Old\nData", "New File\n0123456789ABCDEF",
                          "New\nData"};
  const size_t offsets[] = {offsetof(HEXRECORD, pszOffset), offsetof(HEXRECORD, pszOldHex),
                            offsetof(HEXRECORD, pszOldData), offsetof(HEXRECORD, pszNewHex),
                            offsetof(HEXRECORD, pszNewData)};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(static_cast<const char*>(c.columns[i]->pTitleData), titles[i]);
    EXPECT_EQ(c.columns[i]->offStruct, offsets[i]);
    EXPECT_EQ(c.columns[i]->flData, 0x8e01u);
    EXPECT_EQ(c.columns[i]->flTitle, CFA_CENTER);
    EXPECT_EQ(c.columns[i]->cb, 32u);
  }
  char font[32] = {};
  EXPECT_EQ(WinQueryPresParam(hwnd_container, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, 0), 21u);
  EXPECT_STREQ(font, "12.System Monospaced");
}

TEST_F(HexCompare, WorkedExampleReportsBothRowsInOneBlock) {
  load("The quick brown fox\n", "The quick brawn fo");
  run();
  EXPECT_EQ(messages(), "alloc 10, insert 2, done");
  EXPECT_EQ(shown(), (std::vector<Row>{kExampleRow0, kExampleRow1}));
  EXPECT_EQ(listed(), shown());

  ASSERT_NE(ptrprecordFirst, nullptr);
  EXPECT_EQ(ptrprecordFirst->pNext, nullptr);
  int index = 0;
  for (auto* r = ptrprecordFirst->pFirstRecord; r; r = reinterpret_cast<HEXRECORD*>(r->core.preccNextRecord)) {
    if (index++ < 2) {
      EXPECT_EQ(r->core.cb, 28u);
      continue;
    }
    EXPECT_EQ(r->pszOffset, nullptr);
    EXPECT_EQ(r->pszOldHex, nullptr);
    EXPECT_EQ(r->pszOldData, nullptr);
    EXPECT_EQ(r->pszNewHex, nullptr);
    EXPECT_EQ(r->pszNewData, nullptr);
  }
  EXPECT_EQ(index, 10);
  // The view's columns reach the record's strings.
  EXPECT_STREQ(view().cellText(view().records[1], view().columns[2]), "fox ");
}

struct BlockCase {
  const char* name;
  std::vector<size_t> differingOffsets;  // in two files of 64 bytes
  const char* messages;
  std::vector<size_t> filled;
};

class HexBlocks : public HexCompare, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(HexBlocks, BlocksOfTwoComeAndGoInOrder) {
  hexdisp_cnt = 2;
  std::string oldFile(64, 'a');
  std::string newFile = oldFile;
  for (size_t at : GetParam().differingOffsets) newFile[at] = 'b';
  load(oldFile, newFile);
  run();
  EXPECT_EQ(messages(), GetParam().messages);
  EXPECT_EQ(filledPerBlock(), GetParam().filled);
  EXPECT_EQ(shown(), listed());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HexBlocks,
    ::testing::Values(BlockCase{"Five", {0, 16, 32, 48}, "alloc 2, insert 2, alloc 2, insert 2, alloc 2, insert 1, done",
                                {2, 2, 1}},
                      BlockCase{"Four", {0, 16, 32}, "alloc 2, insert 2, alloc 2, insert 2, alloc 2, done", {2, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RowsCase {
  const char* name;
  std::string oldFile, newFile;
  bool showAll;
  std::vector<Row> rows;
};

class HexRows : public HexCompare, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(HexRows, ReportsExactlyTheseRows) {
  load(GetParam().oldFile, GetParam().newFile);
  hexshowalldata = GetParam().showAll;
  run();
  EXPECT_EQ(shown(), GetParam().rows);
  EXPECT_EQ(messages(), "alloc 10, insert " + std::to_string(GetParam().rows.size()) + ", done");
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
  load(oldFile, newFile);
  run();
  std::vector<Row> rows = shown();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].offset, "FFFFF0\n");
  EXPECT_EQ(rows[1], (Row{"1000000\n", hex(std::string(16, '7'), std::string(16, '8')), std::string(16, 'x'),
                          hex(std::string(16, '7'), "8889888888888888"), "xxxyxxxxxxxxxxxx"}));
  EXPECT_EQ(rows[2], (Row{"1000010\n", kBlank, "", kBlank, ""}));
}

TEST_F(HexCompare, RefreshRateZeroFromADamagedSettingUsesBlocksOfOne) {
  hexdisp_cnt = 0;
  load("The quick brown fox\n", "The quick brawn fo");
  run();
  EXPECT_EQ(messages(), "alloc 1, insert 1, alloc 1, insert 1, alloc 1, done");
  EXPECT_EQ(shown(), (std::vector<Row>{kExampleRow0, kExampleRow1}));
  EXPECT_EQ(filledPerBlock(), (std::vector<size_t>{1, 1, 0}));
}

TEST_F(HexCompare, CompareAgainWithoutRefreshKeepsEveryRunsRowsUntilRefresh) {
  load("The quick brown fox\n", "The quick brawn fo");
  run();
  const Row abc{"000000\n", hex("666", "123"), "abc", hex("666", "124"), "abd"};
  received.clear();
  load("abc", "abd");
  run();
  EXPECT_EQ(messages(), "alloc 10, insert 1, done");
  // The first run's rows still read their strings, and the list reaches both runs.
  EXPECT_EQ(shown(), (std::vector<Row>{kExampleRow0, kExampleRow1, abc}));
  EXPECT_EQ(filledPerBlock(), (std::vector<size_t>{2, 1}));
  EXPECT_EQ(listed(), shown());

  reset_hex();
  EXPECT_TRUE(view().records.empty());
  EXPECT_EQ(ptrprecordFirst, nullptr);
  EXPECT_EQ(ptrprecord, nullptr);
  EXPECT_EQ(allocatedRecords(), 0u);  // the unfilled rest of each last block too

  received.clear();
  load("xyz", "xyz");
  run();
  EXPECT_EQ(shown(), (std::vector<Row>{{"000000\n", hex("777", "89a"), "xyz", hex("777", "89a"), "xyz"}}));
}

class HexStop : public HexCompare {
 protected:
  // 100 rows, all shown, in blocks of 10.
  void SetUp() override {
    HexCompare::SetUp();
    hexshowalldata = 1;
    load(std::string(1590, 'z'), std::string(1590, 'z'));
  }
  static void expectRowsInOrder(const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      char offset[16];
      std::snprintf(offset, sizeof offset, "%06zX\n", 16 * i);
      EXPECT_EQ(rows[i].offset, offset);
    }
  }
};

TEST_F(HexStop, StopWhileAnInsertionIsPendingKeepsTheInsertedBlocks) {
  beforeRequest = [](ULONG msg, int nth) {
    if (msg == UM_HEX_INSERT_RECORDS && nth == 2) stop_requested = 1;
  };
  run();
  // The worker may or may not have asked for a third block before it saw the stop.
  const std::string all = messages();
  EXPECT_TRUE(all == "alloc 10, insert 10, alloc 10, insert 10, done" ||
              all == "alloc 10, insert 10, alloc 10, insert 10, alloc 10, done")
      << all;
  EXPECT_EQ(shown().size(), 20u);
  expectRowsInOrder(shown());
  EXPECT_EQ(allocatedRecords(), 20u);  // no block handed out after the stop
  reset_hex();
  EXPECT_EQ(allocatedRecords(), 0u);
}

TEST_F(HexStop, StopBeforeABlockIsHandedOutAllocatesNoOrphanBlock) {
  beforeRequest = [](ULONG msg, int nth) {
    if (msg == UM_HEX_ALLOC_RECORDS && nth == 2) stop_requested = 1;
  };
  run();
  EXPECT_EQ(messages(), "alloc 10, insert 10, alloc 10, done");
  EXPECT_EQ(shown().size(), 10u);
  EXPECT_EQ(allocatedRecords(), 10u);
}

TEST_F(HexStop, StopJustAfterABlockIsHandedOutListsItForRefresh) {
  afterRequest = [](ULONG msg, int nth) {
    if (msg == UM_HEX_ALLOC_RECORDS && nth == 2) stop_requested = 1;
  };
  run();
  // The worker may fill some rows of the new block before it sees the stop:
  // those are listed (and printed) but not shown.
  std::vector<Row> rows = listed();
  expectRowsInOrder(rows);
  EXPECT_GE(rows.size(), 10u);
  EXPECT_LE(rows.size(), 20u);
  std::vector<Row> inView = shown();
  EXPECT_TRUE(inView.size() == 10u || inView.size() == 20u);
  EXPECT_TRUE(std::equal(inView.begin(), inView.end(), rows.begin()));
  EXPECT_EQ(allocatedRecords(), 10 * listedBlocks().size());
  reset_hex();
  EXPECT_EQ(allocatedRecords(), 0u);
}

TEST_F(HexStop, ViewWithoutMemoryForAFurtherBlockEndsTheRunAndSaysSo) {
  beforeRequest = [](ULONG msg, int nth) {
    if (msg == UM_HEX_ALLOC_RECORDS && nth == 2) view().failAllocations = 1;
  };
  run();
  EXPECT_EQ(messages(), "alloc 10, insert 10, alloc 10, done");
  EXPECT_EQ(shown().size(), 10u);
  expectRowsInOrder(shown());
  const auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Not enough memory to show more rows. The hex comparison has ended with the rows shown so far.");
  EXPECT_EQ(boxes[0].title, "Hex Compare");
}

TEST_F(HexStop, ViewWithoutMemoryForTheFirstBlockShowsNothing) {
  view().failAllocations = 1;
  run();
  EXPECT_EQ(messages(), "alloc 10, done");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(ptrprecordFirst, nullptr);
  EXPECT_EQ(pm::headless::driver().messageBoxes.size(), 1u);
}

}  // namespace
