// The side-by-side control on the desktop: both files' lines with their
// numbers, tints, bands and changed characters, in a light and a dark palette;
// the panes scrolling as one over millions of rows read only while shown; the
// overview strip's jump; keys and F1.
#include "pm/accessible.h"
#include "pm/controls.h"
#include "pm/pairsource.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/rowtint.h"
#include "pm/qt/sidebyside.h"
#include "tests/qt/program_fixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = pm::PairSource::Kind;

// A few rows given outright.
class FewPairs : public pm::PairSource {
 public:
  explicit FewPairs(std::vector<Row> rows) : rows_(std::move(rows)) {}
  size_t rowCount() const override { return rows_.size(); }
  // at() throws on an index past the end, so a control that asks for a row it was not promised by
  // rowCount() is caught at once.
  Row row(size_t index) const override { return rows_.at(index); }
  // Both ends are inclusive, and last may lie beyond the rows: the loop stops at the vector's end.
  // Only deleted and inserted cells set a flag; equal, plain and band cells leave the answer as it
  // was.
  Changes changesAmong(size_t first, size_t last) const override {
    Changes c;
    for (size_t i = first; i <= last && i < rows_.size(); ++i) {
      for (const Cell& cell : rows_[i].cells) {
        c.deleted |= cell.kind == Kind::deleted;
        c.inserted |= cell.kind == Kind::inserted;
      }
    }
    return c;
  }
  // Counted from one while index counts from zero: row 4 reads "pair 5", which expectPairDrawn
  // looks for in the table's accessible text.
  std::string accessibleText(size_t index) const override { return "pair " + std::to_string(index + 1); }

  // The rows as a run that goes on changes them.
  std::vector<Row> rows_;
};

// Millions of equal lines, every thousandth replaced, made up as they are read
// and counted.
class ManyPairs : public pm::PairSource {
 public:
  explicit ManyPairs(size_t rows) : rows_(rows) {}
  size_t rowCount() const override { return rows_; }
  Row row(size_t index) const override {
    ++reads;
    const bool changed = index % 1000 == 999;
    const std::string text = "line " + std::to_string(index + 1);
    Row r;
    // Both sides carry the same text and no spans, so a changed row differs from its neighbours in
    // kind alone.
    r.cells[0] = {changed ? Kind::deleted : Kind::equal, index + 1, text, {}};
    r.cells[1] = {changed ? Kind::inserted : Kind::equal, index + 1, text, {}};
    return r;
  }
  // Worked out from the indexes without calling row(), so asking about a long range costs nothing
  // in reads.
  Changes changesAmong(size_t first, size_t last) const override {
    const bool any = last / 1000 > first / 1000 || first % 1000 == 999;
    return {any, any};
  }
  std::string accessibleText(size_t index) const override { return "line " + std::to_string(index + 1); }

  // Mutable because row() is const. The scrolling test sets it back to zero before a jump, to
  // measure that jump and what follows on their own.
  mutable size_t reads = 0;

 private:
  size_t rows_;
};

// Builds one side of a row. A span is a byte offset and a length: {5, 5} in "beta gamma" is
// "gamma". Bands are given number 0 and no text.
pm::PairSource::Cell cell(Kind kind, std::uint64_t number, std::string text,
                          std::vector<pm::PairSource::Span> changed = {}) {
  return {kind, number, std::move(text), std::move(changed)};
}

// The tests refer to these rows by index, 0 to 5, so a new row belongs at the end. Each call
// builds a fresh set, which lets a test alter its own copy and still fetch an untouched row from
// another call.
FewPairs smallPair() {
  using R = pm::PairSource::Row;
  // In the last row the old text's bytes are g, r, two for "ö", two for "ß", then e. The span {3,
  // 3} covers bytes 3 to 5, from the second half of "ö" through "ß". The literal is split before
  // "e" because the hex escape would otherwise take that letter as another digit.
  return FewPairs({
      R{{cell(Kind::equal, 1, "alpha"), cell(Kind::equal, 1, "alpha")}},
      R{{cell(Kind::deleted, 2, "beta gamma", {{5, 5}}), cell(Kind::inserted, 2, "beta delta", {{5, 5}})}},
      R{{cell(Kind::deleted, 3, "only old"), cell(Kind::band, 0, "")}},
      R{{cell(Kind::band, 0, ""), cell(Kind::inserted, 3, "only new")}},
      R{{cell(Kind::plain, 4, "passed over"), cell(Kind::plain, 4, "passed over")}},
      // A span that starts inside a two-byte character takes the whole character.
      R{{cell(Kind::deleted, 5, "gr\xc3\xb6\xc3\x9f" "e", {{3, 3}}), cell(Kind::inserted, 5, "grosse", {{2, 2}})}},
  });
}

using desktop::PaletteKept;

// Answering WM_CREATE with 0 lets the window's creation go on; a true answer would stop it.
// Everything else gets the default handling.
MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Looks up to 300 times, 10 ms apart, so gives up after about three seconds. qWait runs the event
// loop between looks, which is what lets posted work happen. The condition is called many times
// and once more at the end, so it should only look and change nothing.
template <typename Done>
bool waitFor(Done done) {
  for (int tries = 0; tries < 300 && !done(); ++tries) QTest::qWait(10);
  return done();
}

class SideBySideOnDesktop : public ::testing::Test {
 protected:
  // The order matters: the pm state is reset first, and the driver is installed before the first
  // window is created. The frame starts hidden and without a size, and is sized and shown once its
  // client exists. The control gets the id 140, which the help test expects back.
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "Client", client_proc, 0, 0);
    driver_ = std::make_unique<pm::qt::Installed>();
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Pair", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr, nullptr);
    client_ = WinCreateWindow(frame_, "Client", "", WS_VISIBLE, 0, 0, 0, 0, frame_, HWND_TOP, FID_CLIENT, nullptr,
                              nullptr);
    WinSetWindowPos(frame_, HWND_TOP, 10, 10, 760, 520, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    sbs_ = WinCreateWindow(client_, WC_SIDEBYSIDE, "", WS_VISIBLE, 10, 10, 700, 400, client_, HWND_TOP, 140,
                           nullptr, nullptr);
  }
  // The reverse of SetUp: the pm state is reset while the driver is still there, and the driver
  // goes last.
  void TearDown() override {
    pm::resetForTests();
    driver_.reset();
  }
  // The control is given the address of the source, so a test can change the rows afterwards and
  // announce it with SBM_ROWSCHANGED. The source has to outlive its use by the control. A failed
  // ASSERT in here leaves this function, not the test that called it.
  void show(const pm::PairSource& source) {
    WinSendMsg(sbs_, SBM_SETSOURCE, reinterpret_cast<MPARAM>(&source), 0);
    QWidget* frame = driver_->driver().widgetOf(frame_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // The table's model learns of the source through the event loop, so its row count is waited
    // for before a test reads any cell.
    ASSERT_TRUE(waitFor([&] { return table()->model()->rowCount() == static_cast<int>(source.rowCount()); }));
  }
  pm::qt::SideBySideWidget* view() {
    return static_cast<pm::qt::SideBySideWidget*>(driver_->driver().widgetOf(sbs_));
  }
  pm::qt::SideBySideTable* table() { return view()->table(); }
  // The text the model hands out for a cell, whether or not the cell has been painted.
  QString shown(int row, int column) { return table()->model()->index(row, column).data().toString(); }
  // This and the two queries below ask the control by message, as a program would, so the tests
  // can hold its answers against what the Qt table shows.
  size_t top() { return static_cast<size_t>(WinSendMsg(sbs_, SBM_QUERYTOPROW, 0, 0)); }
  size_t pageRows() { return static_cast<size_t>(WinSendMsg(sbs_, SBM_QUERYPAGEROWS, 0, 0)); }
  size_t cursor() { return static_cast<size_t>(WinSendMsg(sbs_, LM_QUERYCURSOR, 0, 0)); }
  // Has the viewport painted into an image and cut to the cell, so the row must be scrolled into
  // view. This shows how the cell would be drawn now, not what the screen holds at the moment.
  QImage cellImage(int row, int column) {
    return table()->viewport()->grab(table()->visualRect(table()->model()->index(row, column))).toImage();
  }
  // The columns of a cell's pixels drawn in a colour, leftmost and rightmost; -1 for none.
  std::pair<int, int> columnsOf(const QImage& image, const QColor& colour) {
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y).rgb() == colour.rgb()) {
          // Columns are visited from the left, so the first match fixes the left edge while each
          // later one moves the right edge on. Only exact colours match; pixels where a letter's
          // smoothed edge mixes with the tint do not count.
          if (left < 0) left = x;
          right = x;
        }
    return {left, right};
  }
  bool has(const QImage& image, const QColor& colour) { return columnsOf(image, colour).first >= 0; }

  // Expects smallPair() on show and checks it against the palette in force, so the same checks
  // serve light and dark. The model's texts come first, then the colours in the painted cells.
  void expectPairDrawn(const std::string& palette) {
    SCOPED_TRACE(palette);
    // The application's palette reaches the widgets on a later event.
    QApplication::processEvents();
    // Taken from the table's palette after the events above have run; taken earlier, the tints
    // could belong to the palette before the change.
    const pm::qt::RowTints tints = pm::qt::rowTintsFor(table()->palette());
    using M = pm::qt::SideBySideModel;
    EXPECT_EQ(shown(1, M::oldNumber), "2");
    EXPECT_EQ(shown(1, M::oldText), "beta gamma");
    EXPECT_EQ(shown(1, M::newText), "beta delta");
    EXPECT_EQ(shown(2, M::newNumber), "") << "a band has no number";
    EXPECT_EQ(shown(3, M::oldNumber), "");
    EXPECT_EQ(shown(3, M::newNumber), "3");
    EXPECT_TRUE(table()->model()->index(0, M::oldNumber).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_EQ(table()->model()->index(4, M::newText).data(Qt::AccessibleTextRole).toString(), "pair 5");

    // One expectation on a cell: whether a colour appears anywhere in it. The entries with false
    // guard against changed-character marking in lines that have no spans.
    struct Look {
      const char* what;
      int row, column;
      QColor colour;
      bool present;
    };
    const std::vector<Look> looks = {
        {"a deleted line", 2, M::oldText, tints.deleted, true},
        {"its number", 2, M::oldNumber, tints.deleted, true},
        {"an inserted line", 3, M::newText, tints.inserted, true},
        {"an equal line", 0, M::newText, tints.equal, true},
        {"a band facing a deleted line", 2, M::newText, tints.band, true},
        {"a band facing an inserted line", 3, M::oldText, tints.band, true},
        {"a band's empty number", 3, M::oldNumber, tints.band, true},
        {"a changed word, old", 1, M::oldText, tints.differingByte, true},
        {"a changed word, new", 1, M::newText, tints.differingByte, true},
        {"a changed character", 5, M::oldText, tints.differingByte, true},
        {"no change in an equal line", 0, M::oldText, tints.differingByte, false},
        {"no change in a line without spans", 2, M::oldText, tints.differingByte, false},
    };
    for (const Look& l : looks)
      EXPECT_EQ(has(cellImage(l.row, l.column), l.colour), l.present) << l.what;

    // A line passed over has the view's own background, past its text.
    const QImage passedOver = cellImage(4, M::oldText);
    // Three pixels from the right edge, halfway down, lies well past the short text, so the pixel
    // shows bare background.
    EXPECT_EQ(passedOver.pixelColor(passedOver.width() - 3, passedOver.height() / 2).rgb(),
              table()->palette().color(QPalette::Base).rgb());

    // The changed word lies right of "beta ", within the cell.
    const QFontMetrics metrics(table()->font());
    // The left edge may lie further right than the width of "beta " because the cell may have a
    // margin before its text. The tint may be at most one pixel wider than "gamma".
    const auto [left, right] = columnsOf(cellImage(1, M::oldText), tints.differingByte);
    EXPECT_GE(left, metrics.horizontalAdvance(QStringLiteral("beta ")));
    EXPECT_LE(right - left + 1, metrics.horizontalAdvance(QStringLiteral("gamma")) + 1);
    // Characters, not bytes: the span inside "ö" covers it and "ß" whole.
    const auto [umlaut, sharp] = columnsOf(cellImage(5, M::oldText), tints.differingByte);
    // An exact width: had the tint begun at the span's first byte or stopped short of a whole
    // character, it would not equal the two letters' advance.
    EXPECT_EQ(sharp - umlaut + 1, metrics.horizontalAdvance(QString::fromUtf8("\xc3\xb6\xc3\x9f")));
  }

  // Held by pointer so that SetUp can install the driver after the reset and TearDown can drop it
  // at a chosen moment.
  std::unique_ptr<pm::qt::Installed> driver_;
  HWND frame_ = 0, client_ = 0, sbs_ = 0;
};

TEST_F(SideBySideOnDesktop, BothFilesShowWithNumbersTintsBandsAndChangedCharactersInALightAndADarkPalette) {
  PaletteKept kept;
  FewPairs pair = smallPair();
  show(pair);
  using M = pm::qt::SideBySideModel;
  // The text columns share the width left by the numbers.
  EXPECT_LE(std::abs(table()->columnWidth(M::oldText) - table()->columnWidth(M::newText)), 1);
  EXPECT_EQ(table()->columnWidth(M::oldNumber), table()->columnWidth(M::newNumber));
  // All columns together must fill the viewport exactly, leaving neither a gap at the right nor a
  // column partly outside.
  int widths = 0;
  for (int column = 0; column < M::kColumns; ++column) widths += table()->columnWidth(column);
  EXPECT_EQ(widths, table()->viewport()->width());
  expectPairDrawn("light");
  desktop::screenshot(view(), "sidebyside-light");
  QApplication::setPalette(desktop::darkPalette());
  expectPairDrawn("dark");
  desktop::screenshot(view(), "sidebyside-dark");

  // A selected tinted row keeps its frame and its changed word.
  WinSendMsg(sbs_, LM_SELECTITEM, 1, TRUE);
  ASSERT_TRUE(waitFor([&] { return table()->selectionModel()->isRowSelected(1); }));
  const QImage selected = cellImage(1, M::oldText);
  // The frame is looked for in the cell's topmost pixel row, halfway along, in the palette's text
  // colour.
  EXPECT_EQ(selected.pixelColor(selected.width() / 2, 0).rgb(), table()->palette().color(QPalette::Text).rgb());
}

// A line wider than its pane is read by shifting both panes' lines sideways:
// by keys, or the bar under the panes, which shows only when a line needs it.
TEST_F(SideBySideOnDesktop, LinesWiderThanTheirPaneShiftSidewaysInBothPanes) {
  using R = pm::PairSource::Row;
  using M = pm::qt::SideBySideModel;
  // 6 + 120 + 4 = 130 characters, so "end" starts at offset 127. The new line has an "s" added,
  // and its span runs one byte longer from the same offset.
  const std::string wide = "start " + std::string(120, 'x') + " end";
  FewPairs pairs({R{{cell(Kind::deleted, 1, wide, {{wide.size() - 3, 3}}),
                     cell(Kind::inserted, 1, wide + "s", {{wide.size() - 3, 4}})}},
                  R{{cell(Kind::equal, 2, "short"), cell(Kind::equal, 2, "short")}}});
  show(pairs);
  QScrollBar* bar = view()->shiftBar();
  const pm::qt::RowTints tints = pm::qt::rowTintsFor(table()->palette());
  // Has the view painted once, wide lines included, before the bar is waited for.
  view()->grab();
  ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->maximum() > 0; }));
  EXPECT_FALSE(has(cellImage(0, M::oldText), tints.differingByte)) << "the changed end lies past the pane";

  QTest::keyClick(table(), Qt::Key_Right);
  EXPECT_GT(bar->value(), 0);
  QTest::keyClick(table(), Qt::Key_Left);
  EXPECT_EQ(bar->value(), 0);

  // One bar moves both panes, so at its far end the changed ends of both lines must be in view,
  // though the new line is a character longer.
  bar->setValue(bar->maximum());
  EXPECT_TRUE(has(cellImage(0, M::oldText), tints.differingByte)) << "the end of the old line in view";
  EXPECT_TRUE(has(cellImage(0, M::newText), tints.differingByte)) << "and of the new line beside it";
  desktop::screenshot(view(), "sidebyside-shifted");

  // Short lines in place of the wide ones need no shift.
  pairs.rows_ = {R{{cell(Kind::equal, 1, "short"), cell(Kind::equal, 1, "short")}}};
  // TRUE says the rows were replaced as a whole; FALSE, used further down, says that they grew or
  // changed in place.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, MPFROMLONG(TRUE), 0);
  ASSERT_TRUE(waitFor([&] { return !bar->isVisible(); }));
  EXPECT_EQ(bar->value(), 0);
}

// Rows changed in place (shown with another tab width, say) are drawn anew on
// the screen, not only when something else repaints them.
TEST_F(SideBySideOnDesktop, RowsChangedInPlaceAreDrawnAnewOnTheScreen) {
  FewPairs pair = smallPair();
  show(pair);
  using M = pm::qt::SideBySideModel;
  const QRect cell = table()->visualRect(table()->model()->index(0, M::oldText));
  const QPoint origin = table()->viewport()->mapToGlobal(cell.topLeft());
  // Reads the screen itself. Grabbing the widget would make it paint afresh and so hide a repaint
  // that never happened. Both sides of a comparison are brought to one pixel format, so that only
  // the colours decide.
  auto onScreen = [&] {
    return QApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), cell.width(), cell.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = onScreen();
  pair.rows_[0].cells[0].text = "ALPHA, now in capitals";
  // The number of rows stays the same and the changed row is the first one, so neither a new count
  // nor the last row can be what prompts the repaint.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, MPFROMLONG(FALSE), 0);
  EXPECT_TRUE(waitFor([&] { return onScreen() != before; })) << "the old text stays on the screen";
  // A fresh painting of the cell must equal the screen, which shows that the whole cell was
  // redrawn and not just a part of it.
  EXPECT_EQ(onScreen(), cellImage(0, M::oldText).convertToFormat(QImage::Format_RGB32));
}

TEST_F(SideBySideOnDesktop, MillionsOfRowsScrollAsOneAndOnlyTheRowsShownAreRead) {
  ManyPairs pairs(2'000'000);
  show(pairs);
  const size_t page = pageRows();
  EXPECT_GT(page, 5u);
  // A page counts whole rows: together they must fit the viewport's height.
  EXPECT_LE(page * static_cast<size_t>(table()->rowHeight()), static_cast<size_t>(table()->viewport()->height()));
  view()->grab();
  // This counts every read since the source was set. Each row has several cells to paint, so the
  // limit holds only if a row is read once for all of them; the two extra leave room for rows
  // partly in view.
  EXPECT_LE(pairs.reads, page + 2) << "the first screenful";

  pairs.reads = 0;
  // The scroll bar's value is a row index, so this jumps more than a million rows in one step. The
  // count was just reset, and the limit below then allows one screenful for the jump.
  table()->verticalScrollBar()->setValue(1'234'567);
  view()->grab();
  EXPECT_EQ(top(), 1'234'567u) << "the person's scrolling is the program's top row";
  const int first = table()->rowAt(0);
  EXPECT_EQ(first, 1'234'567);
  using M = pm::qt::SideBySideModel;
  EXPECT_EQ(shown(first, M::oldText), "line 1234568");
  EXPECT_EQ(shown(first, M::newText), "line 1234568") << "both panes at the same row";
  EXPECT_LE(pairs.reads, page + 2);

  // The program's top row, and keys.
  WinSendMsg(sbs_, SBM_SETTOPROW, 500, 0);
  ASSERT_TRUE(waitFor([&] { return table()->rowAt(0) == 500; }));
  table()->setFocus();
  // Puts the cursor on a known row before the keys are tried, since they move it from where it
  // stands.
  WinSendMsg(sbs_, LM_SETCURSOR, 500, 0);
  ASSERT_TRUE(waitFor([&] { return table()->currentIndex().row() == 500; }));
  QTest::keyClick(table(), Qt::Key_End);
  ASSERT_TRUE(waitFor([&] { return cursor() == 1'999'999u; }));
  // At the end the last page is full: the last row stands at the bottom, not at the top with blank
  // space below.
  EXPECT_EQ(top(), 2'000'000u - page);
  QTest::keyClick(table(), Qt::Key_Home);
  ASSERT_TRUE(waitFor([&] { return cursor() == 0u; }));
  EXPECT_EQ(top(), 0u);
  QTest::keyClick(table(), Qt::Key_PageDown);
  EXPECT_TRUE(waitFor([&] { return cursor() > 0u && cursor() < page + 1; }));
  // The count has run since the jump to row 1'234'567, so it covers that jump, the set top row and
  // all three keys.
  EXPECT_LE(pairs.reads, 8 * (page + 2)) << "a handful of screenfuls";
}

TEST_F(SideBySideOnDesktop, AClickOnTheOverviewJumpsThereAndTheStripMarksTheChanges) {
  ManyPairs pairs(2'000'000);
  show(pairs);
  pm::qt::OverviewStrip* strip = view()->strip();
  const int h = strip->height();
  ASSERT_GT(h, 50);
  // The middle, and both ends, where the rows above or below run out and the view cannot be
  // centred.
  for (int y : {h / 2, 0, h - 1}) {
    SCOPED_TRACE(y);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() / 2, y));
    // A pixel stands for its share of the rows, rounded down: with a strip 400 high, pixel 200
    // gives row 1'000'000 and pixel 399 gives row 1'995'000. Multiplying first keeps the fraction
    // from being lost.
    const size_t row = static_cast<size_t>(y) * 2'000'000u / static_cast<size_t>(h);
    EXPECT_EQ(cursor(), row);
    // The row is put in the middle of the page, within the first and last possible top rows. With
    // 20 rows to a page, row 1'000'000 gives top row 999'990, while row 0 leaves the top at 0.
    const size_t expectedTop = std::min(row > pageRows() / 2 ? row - pageRows() / 2 : 0, 2'000'000u - pageRows());
    ASSERT_TRUE(waitFor([&] { return table()->rowAt(0) == static_cast<int>(expectedTop); }));
    EXPECT_EQ(top(), expectedTop);
    EXPECT_TRUE(table()->selectionModel()->isRowSelected(static_cast<int>(row)));
  }
  // A drag goes on jumping while the button is down.
  QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
  // A move names no button as its cause; the left button stands only among those held down, which
  // is what marks it as a drag.
  QMouseEvent drag(QEvent::MouseMove, QPointF(2, h / 4), strip->mapToGlobal(QPointF(2, h / 4)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(strip, &drag);
  QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(2, h / 4));
  EXPECT_EQ(cursor(), static_cast<size_t>(h / 4) * 2'000'000u / static_cast<size_t>(h));
  // Every pixel row stands for thousands of rows, each with a change.
  const QImage image = strip->grab().toImage();
  const pm::qt::RowTints tints = pm::qt::rowTintsFor(strip->palette());
  // Deletions are marked at the strip's left side and insertions at its right, so one pixel is
  // taken near each edge.
  EXPECT_EQ(image.pixelColor(2, h / 3).rgb(), tints.overviewDeleted.rgb());
  EXPECT_EQ(image.pixelColor(strip->width() - 3, h / 3).rgb(), tints.overviewInserted.rgb());
  desktop::screenshot(view(), "sidebyside-overview");
}

TEST_F(SideBySideOnDesktop, RowsThatGrowAreAddedWithTheLastRowReadAgainAndRowsReplacedClearTheSelection) {
  FewPairs pair = smallPair();
  // Leaves rows 0 to 2, so that the last one is "only old" facing a band, the row that gains its
  // other side below.
  pair.rows_.resize(3);
  show(pair);
  using M = pm::qt::SideBySideModel;
  // Reading the row now makes sure that the model has already handed it out once, so the later
  // check proves a second read.
  ASSERT_EQ(shown(2, M::oldText), "only old");
  WinSendMsg(sbs_, LM_SELECTITEM, 1, TRUE);
  ASSERT_TRUE(waitFor([&] { return table()->selectionModel()->isRowSelected(1); }));

  // The last row shown grew a line on its other side, and rows came after it.
  pair.rows_[2].cells[1] = cell(Kind::inserted, 3, "now paired");
  pair.rows_.push_back(smallPair().row(4));
  // FALSE keeps the rows already shown, and with them the selection, while the count goes from 3
  // to 4.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, FALSE, 0);
  ASSERT_TRUE(waitFor([&] { return table()->model()->rowCount() == 4; }));
  EXPECT_EQ(shown(2, M::newText), "now paired");
  EXPECT_EQ(shown(3, M::oldText), "passed over");
  EXPECT_TRUE(table()->selectionModel()->isRowSelected(1)) << "growing keeps the selection";

  pair.rows_ = {smallPair().row(0)};
  // TRUE drops what was known of the old rows: the selected row 1 no longer exists, and no
  // selection may be left behind.
  WinSendMsg(sbs_, SBM_ROWSCHANGED, TRUE, 0);
  ASSERT_TRUE(waitFor([&] { return table()->model()->rowCount() == 1; }));
  EXPECT_FALSE(table()->selectionModel()->hasSelection());
  EXPECT_EQ(shown(0, M::newText), "alpha");
}

TEST_F(SideBySideOnDesktop, AFontSetByTheProgramSetsTheRowHeightAndTheRowsInView) {
  FewPairs pair = smallPair();
  show(pair);
  const size_t before = pageRows();
  const char font[] = "24.System Monospaced";
  // The value is the point size, a dot and the font's name; sizeof counts the closing zero as part
  // of it.
  WinSetPresParam(sbs_, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  ASSERT_TRUE(waitFor([&] { return table()->font().pointSize() == 24; }));
  EXPECT_GE(table()->rowHeight(), QFontMetrics(table()->font()).height());
  EXPECT_LT(pageRows(), before);
  // The division rounds down, so a row cut off by the lower edge is not counted.
  EXPECT_EQ(pageRows(), static_cast<size_t>(table()->viewport()->height() / table()->rowHeight()));
}

TEST_F(SideBySideOnDesktop, F1OnThePanesOrTheStripAsksTheOwnerForHelpOnTheControl) {
  FewPairs pair = smallPair();
  show(pair);
  pm::setAccessibleName(sbs_, "Lines compared");
  ASSERT_TRUE(waitFor([&] { return table()->accessibleName() == "Lines compared"; }));
  // A click on either part must leave the keyboard with the table, so F1 takes the same way from
  // both.
  for (QWidget* part : {static_cast<QWidget*>(table()->viewport()), static_cast<QWidget*>(view()->strip())}) {
    QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == table(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QMSG m{};
    // Takes messages off the queue, dropping others, until the help request turns up or the queue
    // is empty.
    bool asked = false;
    while (!asked && WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) asked = m.msg == WM_HELP;
    ASSERT_TRUE(asked);
    // The request goes to the control's owner, the client window, and carries the control's id
    // from SetUp.
    EXPECT_EQ(m.hwnd, client_);
    EXPECT_EQ(SHORT1FROMMP(m.mp1), 140);
  }
}

}  // namespace
