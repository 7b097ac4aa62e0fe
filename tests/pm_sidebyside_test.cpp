// The layer's side-by-side control without a desktop: its rows, the row at the
// top of its panes as the selection and the overview strip move it, and its
// selection as the rows grow or are replaced.
#include "pm/controls.h"
#include "pm/pairsource.h"
#include "pm/pm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows numbered alike on both sides, every tenth an inserted line facing a band.
class CountedPairs : public pm::PairSource {
 public:
  explicit CountedPairs(size_t rows) : rows_(rows) {}
  // Changes the count behind the control's back. The control takes notice only when it is sent
  // SBM_ROWSCHANGED.
  void resize(size_t rows) { rows_ = rows; }
  size_t rowCount() const override { return rows_; }
  Row row(size_t index) const override {
    Row r;
    const bool inserted = index % 10 == 9;
    r.cells[1] = {inserted ? Kind::inserted : Kind::equal, index + 1, "line " + std::to_string(index + 1), {}};
    // An inserted row (9, 19, 29 and so on) leaves its old cell at the defaults, which is the band
    // facing the new line.
    if (!inserted) r.cells[0] = {Kind::equal, index + 1, "line " + std::to_string(index + 1), {}};
    return r;
  }
  Changes changesAmong(size_t first, size_t last) const override {
    return {false, last / 10 > first / 10 || first % 10 == 9};
  }
  std::string accessibleText(size_t index) const override { return "row " + std::to_string(index); }
  // The old line of row 5 moved to the new line of row 80.
  size_t partnerRow(size_t index, Side side) const override {
    if (index == 5 && side == Side::old_file) return 80;
    if (index == 80 && side == Side::new_file) return 5;
    // SIZE_MAX means no partner. The side matters: row 80 has one on its new side only, and row 5
    // on its old side only.
    return SIZE_MAX;
  }

 private:
  size_t rows_;
};

class SideBySideControl : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    // 160 units high: ten rows at the nominal height.
    sbs_ = WinCreateWindow(HWND_DESKTOP, WC_SIDEBYSIDE, "", WS_VISIBLE, 0, 0, 400, 160, 0, HWND_TOP, 7, nullptr,
                           nullptr);
    // The control keeps this address and reads rows through it later. source_ is a member of the
    // fixture, so it is still alive when TearDown resets the layer.
    WinSendMsg(sbs_, SBM_SETSOURCE, reinterpret_cast<MPARAM>(&source_), 0);
  }
  void TearDown() override { pm::resetForTests(); }

  size_t top() const { return static_cast<size_t>(WinSendMsg(sbs_, SBM_QUERYTOPROW, 0, 0)); }
  size_t cursor() const { return static_cast<size_t>(WinSendMsg(sbs_, LM_QUERYCURSOR, 0, 0)); }
  // Walks the selection from ROW_NONE to ROW_NONE, each reply being the start of the next query.
  std::vector<size_t> selected() const {
    std::vector<size_t> rows;
    for (auto r = static_cast<size_t>(WinSendMsg(sbs_, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
         r != ROW_NONE; r = static_cast<size_t>(WinSendMsg(sbs_, LM_QUERYSELECTION, static_cast<MPARAM>(r), 0)))
      rows.push_back(r);
    return rows;
  }
  // Direct access to the control's state, for the reshape counter and for setting pageRows as a
  // driver would.
  pm::SideBySideData& data() const { return *pm::window(sbs_)->as<pm::SideBySideData>(); }

  CountedPairs source_{100};
  HWND sbs_ = 0;
};

TEST_F(SideBySideControl, RowsGrowKeepingTheSelectionAndAreReplacedClearingIt) {
  EXPECT_EQ(WinSendMsg(sbs_, LM_QUERYITEMCOUNT, 0, 0), 100u);
  EXPECT_EQ(WinSendMsg(sbs_, SBM_QUERYPAGEROWS, 0, 0), 10u) << "the window's height at the nominal row height";
  WinSendMsg(sbs_, LM_SELECTRANGE, 20, 22);
  // With ten rows in view, 15 to 24 are shown and the selected 20 to 22 lie among them, so nothing
  // but the growth itself could move the top.
  WinSendMsg(sbs_, SBM_SETTOPROW, 15, 0);
  const auto reshapes = data().reshapes;

  source_.resize(150);
  // FALSE says that the old rows still stand and more have followed, so selection, cursor and top
  // row keep their meaning and stay.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, FALSE, 0);
  EXPECT_EQ(WinSendMsg(sbs_, LM_QUERYITEMCOUNT, 0, 0), 150u);
  EXPECT_EQ(selected(), (std::vector<size_t>{20, 21, 22}));
  EXPECT_EQ(cursor(), 22u);
  EXPECT_EQ(top(), 15u);
  EXPECT_EQ(data().reshapes, reshapes) << "growing is no reshape";

  source_.resize(30);
  // TRUE says that the rows are different ones. Old indexes mean nothing any more: the selection
  // and cursor are cleared, the top goes to 0 and reshapes rises.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, TRUE, 0);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(cursor(), ROW_NONE);
  EXPECT_EQ(top(), 0u);
  EXPECT_GT(data().reshapes, reshapes);

  // Selects something first, so that the check after the source is removed has a selection to see
  // cleared.
  WinSendMsg(sbs_, LM_SELECTITEM, 3, TRUE);
  WinSendMsg(sbs_, SBM_SETSOURCE, 0, 0);
  EXPECT_EQ(WinSendMsg(sbs_, LM_QUERYITEMCOUNT, 0, 0), 0u);
  EXPECT_TRUE(selected().empty()) << "a new source takes the selection with the old rows";
  EXPECT_FALSE(WinSendMsg(sbs_, LM_SELECTITEM, 0, TRUE)) << "no rows to select";
}

TEST_F(SideBySideControl, TheTopRowMovesTheLeastThatKeepsTheCursorInView) {
  struct Step {
    const char* what;
    ULONG msg;
    size_t mp1, mp2;
    size_t top;
  };
  // The steps build on each other, each starting from the top row the last one left. With ten rows
  // in view, a cursor below the panes becomes the last visible row (50 gives 50 - 9 = 41), and one
  // above them becomes the first (3 gives 3). The program's own top stops at 100 - 10 = 90, so
  // that the last page is full.
  const std::vector<Step> steps = {
      {"select below the panes", LM_SELECTITEM, 50, TRUE, 41},
      {"cursor within the panes", LM_SETCURSOR, 45, 0, 41},
      {"cursor above the panes", LM_SETCURSOR, 3, 0, 3},
      {"a range ends at the cursor", LM_SELECTRANGE, 10, 30, 21},
      {"deselecting moves the cursor too", LM_SELECTITEM, 99, FALSE, 90},
      {"a bad row moves nothing", LM_SETCURSOR, 100, 0, 90},
      {"the program's top, clamped to a full page", SBM_SETTOPROW, 1000, 0, 90},
      {"the program's top", SBM_SETTOPROW, 7, 0, 7},
      {"clearing the selection moves nothing", LM_SELECTITEM, ROW_NONE, FALSE, 7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    WinSendMsg(sbs_, s.msg, static_cast<MPARAM>(s.mp1), static_cast<MPARAM>(s.mp2));
    EXPECT_EQ(top(), s.top);
  }
  // A driver's own count of the rows in view wins over the nominal one.
  data().pageRows = 4;
  EXPECT_EQ(WinSendMsg(sbs_, SBM_QUERYPAGEROWS, 0, 0), 4u);
  WinSendMsg(sbs_, LM_SETCURSOR, 20, 0);
  // The top was 7, so with four rows in view the cursor at 20 lies below them and becomes the
  // last: 20 - 3 = 17.
  EXPECT_EQ(top(), 17u);
}

TEST_F(SideBySideControl, AnOverviewClickCentresTheRowThereAndSelectsItAlone) {
  struct Click {
    const char* what;
    LONG y, height;
    size_t row, top;
  };
  // 100 rows, ten in view, on a strip 200 high: two pixels a row.
  const std::vector<Click> clicks = {
      {"the middle", 100, 200, 50, 45},
      {"the top edge", 0, 200, 0, 0},
      {"near the top", 9, 200, 4, 0},
      {"the bottom edge", 199, 200, 99, 90},
      {"below the strip (a drag)", 250, 200, 99, 90},
      {"above the strip (a drag)", -3, 200, 0, 0},
      {"a strip taller than the rows", 700, 1000, 70, 65},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.what);
    // Selected anew before each click, so that a click which merely added its row would be caught.
    WinSendMsg(sbs_, LM_SELECTRANGE, 80, 85);
    // y may be negative during a drag, so the control has to read it back from mp1 as a signed
    // number.
    EXPECT_TRUE(WinSendMsg(sbs_, SBM_OVERVIEWCLICK, static_cast<MPARAM>(c.y), static_cast<MPARAM>(c.height)));
    EXPECT_EQ(selected(), std::vector<size_t>{c.row});
    EXPECT_EQ(cursor(), c.row);
    EXPECT_EQ(top(), c.top);
  }
  EXPECT_FALSE(WinSendMsg(sbs_, SBM_OVERVIEWCLICK, 10, 0)) << "a strip without height";
  // The refused click left the cursor where the last entry of the table had put it.
  EXPECT_EQ(cursor(), 70u);

  source_.resize(4);
  WinSendMsg(sbs_, SBM_ROWSCHANGED, TRUE, 0);
  // 150 * 4 / 200 is row 3. All four rows fit in the panes, so the top stays 0 however the row
  // would be centred.
  EXPECT_TRUE(WinSendMsg(sbs_, SBM_OVERVIEWCLICK, 150, 200));
  EXPECT_EQ(cursor(), 3u);
  EXPECT_EQ(top(), 0u) << "fewer rows than the panes hold";

  source_.resize(0);
  WinSendMsg(sbs_, SBM_ROWSCHANGED, TRUE, 0);
  EXPECT_FALSE(WinSendMsg(sbs_, SBM_OVERVIEWCLICK, 100, 200)) << "no rows";
  EXPECT_EQ(cursor(), ROW_NONE);
}

}  // namespace

// Enter or a double click on a moved line: its other end comes to the middle
// of the panes, selected alone, from either side; a line not moved stays.
TEST_F(SideBySideControl, TheOtherEndOfAMovedLineComesToTheMiddleSelected) {
  // mp2 names the side to start from, 0 for old and 1 for new; -1 accepts either. Row 5 leads to
  // 80, and half a page less gives the top row 75.
  EXPECT_TRUE(WinSendMsg(sbs_, SBM_GOTOPARTNER, static_cast<MPARAM>(5), MPFROMLONG(static_cast<ULONG>(-1))));
  EXPECT_EQ(selected(), std::vector<size_t>{80});
  EXPECT_EQ(top(), 75u);
  EXPECT_FALSE(WinSendMsg(sbs_, SBM_GOTOPARTNER, static_cast<MPARAM>(80), MPFROMLONG(0)))
      << "the old side of row 80 was not moved";
  EXPECT_TRUE(WinSendMsg(sbs_, SBM_GOTOPARTNER, static_cast<MPARAM>(80), MPFROMLONG(1)));
  EXPECT_EQ(selected(), std::vector<size_t>{5});
  // Row 5 less half a page is exactly 0, so the centred row needs no clamping here.
  EXPECT_EQ(top(), 0u);
  // Row 6 has no partner and row 500 does not exist. Both are refused and leave the selection from
  // the last successful jump.
  EXPECT_FALSE(WinSendMsg(sbs_, SBM_GOTOPARTNER, static_cast<MPARAM>(6), MPFROMLONG(static_cast<ULONG>(-1))));
  EXPECT_FALSE(WinSendMsg(sbs_, SBM_GOTOPARTNER, static_cast<MPARAM>(500), MPFROMLONG(static_cast<ULONG>(-1))));
  EXPECT_EQ(selected(), std::vector<size_t>{5});
}
