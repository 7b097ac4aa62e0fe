// View > Side by Side on the desktop: a small real pair compared through the
// whole program shows in two panes in the list's place, its changed words
// marked, in a light and a dark palette; choosing the item again brings the
// list back. Two files of 1.5 million lines show in step from top to bottom.
#include "bench/process.h"
#include "pm/qt/sidebyside.h"
#include "tests/qt/program_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;
using M = pm::qt::SideBySideModel;

using desktop::PaletteKept;

// Checks the two panes against the list they replace and against the alignment they are drawn
// from. The first test switches the view on, compares a small pair, changes the palette and
// switches back, holding the list's rectangle from the start to compare with. The second loads a
// very large pair and moves through it by the overview strip, the menu and the scroll bar. After
// each move it compares the visible rows with program().results.alignment, so the table, the
// window messages and the alignment must agree.
class SideBySideProgram : public ProgramOnDesktop {
 protected:
  bool panesShown() { return panes() && panes()->isVisible(); }
};

TEST_F(SideBySideProgram, ASmallPairShowsInTwoPanesInTheListsPlaceInALightAndADarkPalette) {
  PaletteKept kept;
  write("old-words.txt", "alpha\nbeta gamma delta\nepsilon\nzeta\n");
  write("new-words.txt", "alpha\nbeta GAMMA delta\nepsilon\neta\ntheta\n");
  // Filled in by one step and read by later ones, so it has to outlive the lambdas.
  QRect list_place;
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("side by side", [&] { return mainReady(); }, [&] {
    // Taken while the list is still in view, before the panes take its place.
    list_place = widget(window().hwnd_lb)->geometry();
    choose("View", "Side by Side");
  });
  s.then("compare", [&] { return mainReady() && panesShown(); }, [&] {
    EXPECT_TRUE(item("View", "Side by Side")->isChecked());
    EXPECT_FALSE(widget(window().hwnd_lb)->isVisible());
    // The panes must fill exactly the rectangle the list had.
    EXPECT_EQ(panes()->geometry(), list_place);
    choose("File", "Compare");
  });
  s.then("the light palette", [&] { return rows(paneTable()) == 5 && item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_EQ(row(paneTable(), 1, M::oldText), "beta gamma delta");
    EXPECT_EQ(row(paneTable(), 1, M::newText), "beta GAMMA delta");
    EXPECT_EQ(row(paneTable(), 4, M::newNumber), "5");
    EXPECT_EQ(row(paneTable(), 4, M::oldText), "") << "an empty band faces the inserted line";
    EXPECT_TRUE(desktop::drawsInOneWidth(paneTable()->font())) << "indentation can be judged";
    desktop::screenshot(mainWindow(), "program-sidebyside-light");
    QApplication::setPalette(desktop::darkPalette());
  });
  // Base is one of the colours darkPalette() sets, so this waits until the new palette has reached
  // the table.
  s.then("the dark palette", [&] { return paneTable()->palette().color(QPalette::Base) == QColor(30, 30, 30); },
         [&] {
           QTest::qWait(50);
           desktop::screenshot(mainWindow(), "program-sidebyside-dark");
           choose("View", "Side by Side");
         });
  s.then("the list again", [&] { return widget(window().hwnd_lb)->isVisible(); }, [&] {
    EXPECT_FALSE(panesShown());
    // Going to the panes and back must not move or resize the list.
    EXPECT_EQ(widget(window().hwnd_lb)->geometry(), list_place);
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old-words.txt"), path("new-words.txt")}), 0);
}

// The realistic pair of the benchmarks: two CR LF files of 1.5 million lines,
// about 73 MB each, their changes spread over the whole files.
TEST_F(SideBySideProgram, TwoFilesOfMillionsOfLinesShowInStepAndTheOverviewJumps) {
  bench::write_realistic(path("old-big.txt"), path("new-big.txt"), 1'500'000);
  // The rows in view pair the lines as the alignment does.
  auto expect_in_step = [&](const char* where) {
    const engine::Alignment& alignment = program().results.alignment;
    // Kept unsigned on purpose of the check below: a first row equal to top or one above it gives
    // 0 or 1, while a first row below top wraps to a huge number and fails.
    const auto top = static_cast<size_t>(WinSendMsg(window().hwnd_sbs, SBM_QUERYTOPROW, 0, 0));
    // A point just inside the corner of the table finds the row that is really drawn at the top,
    // independently of what the window message reports.
    const QModelIndex first = paneTable()->indexAt(QPoint(2, 2));
    ASSERT_TRUE(first.isValid()) << where;
    // At the bottom the first row may stand partly above the panes' edge.
    EXPECT_LE(top - static_cast<size_t>(first.row()), 1u) << where;
    // Compares up to twenty rows from the top one, fewer when the alignment ends sooner, as it may
    // at the bottom.
    for (size_t r = top; r < top + 20 && r < alignment.rows(); ++r) {
      const engine::AlignedRow aligned = alignment.row(r);
      const auto number = [](const engine::SideLine& side) {
        return side.kind == engine::SideKind::band ? QString() : QString::number(side.line + 1);
      };
      EXPECT_EQ(row(paneTable(), static_cast<int>(r), M::oldNumber), number(aligned.old_side)) << where << r;
      EXPECT_EQ(row(paneTable(), static_cast<int>(r), M::newNumber), number(aligned.new_side)) << where << r;
      // The expected text is cut to 200 bytes, so a longer line must show in the pane cut at the
      // same length.
      EXPECT_EQ(row(paneTable(), static_cast<int>(r), M::oldText).toStdString(),
                std::string(alignment.text(r, false)).substr(0, 200))
          << where << r;
    }
  };
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("side by side", [&] { return mainReady(); }, [&] { choose("View", "Side by Side"); });
  s.then("compare", [&] { return mainReady() && panesShown(); }, [&] { choose("File", "Compare"); });
  s.then("every row in the panes",
         [&] {
           // Lines without a partner take rows of their own, which brings the count above the 1.5
           // million lines. The second test waits until the table has as many rows as the
           // alignment.
           return item("File", "Compare")->isEnabled() && rows(paneTable()) > 1'500'000 &&
                  static_cast<size_t>(rows(paneTable())) == program().results.alignment.rows();
         },
         [&] {
           expect_in_step("at the top");
           desktop::screenshot(mainWindow(), "program-sidebyside-realistic-top");
           QWidget* strip = panes()->strip();
           // The strip stands for the whole comparison, so a click at three quarters of its height
           // should lead to the row three quarters down.
           const QPoint three_quarters(strip->width() / 2, strip->height() * 3 / 4);
           QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, three_quarters);
         });
  s.then("three quarters down",
         [&] {
           const auto top = static_cast<size_t>(WinSendMsg(window().hwnd_sbs, SBM_QUERYTOPROW, 0, 0));
           const QModelIndex first = paneTable()->indexAt(QPoint(2, 2));
           // The jump should land past row 1,125,000, so a million tells it from the old position.
           // The table must also have caught up with the top row the panes report.
           return top > 1'000'000 && first.isValid() && static_cast<size_t>(first.row()) == top;
         },
         [&] {
           const size_t rows_now = program().results.alignment.rows();
           const auto selected =
               static_cast<size_t>(WinSendMsg(window().hwnd_sbs, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
           // One pixel of the strip covers many rows, so the target can't be exact: at 1,500,000
           // rows, 1,125,000 may be missed by 15,000 either way.
           EXPECT_NEAR(static_cast<double>(selected), rows_now * 0.75, rows_now * 0.01);
           expect_in_step("three quarters down");
           choose("View", "Next Difference");
         });
  s.then("the next difference", [&] { return mainReady(); }, [&] {
    const auto selected =
        static_cast<size_t>(WinSendMsg(window().hwnd_sbs, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
    const engine::AlignedRow aligned = program().results.alignment.row(selected);
    // The row chosen must belong to a change: a line deleted from the old side, or one inserted on
    // the new side.
    EXPECT_TRUE(aligned.old_side.kind == engine::SideKind::deleted ||
                aligned.new_side.kind == engine::SideKind::inserted);
    QTest::qWait(50);
    expect_in_step("at the next difference");
    desktop::screenshot(mainWindow(), "program-sidebyside-realistic-next-difference");
    // Moves the table by its own scroll bar this time, so the top row has to follow a scroll that
    // came from neither the strip nor the menu.
    paneTable()->verticalScrollBar()->setValue(paneTable()->verticalScrollBar()->maximum());
  });
  s.then("at the bottom", [&] { return WinSendMsg(window().hwnd_sbs, SBM_QUERYTOPROW, 0, 0) > 0; }, [&] {
    QTest::qWait(50);
    expect_in_step("at the bottom");
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // Writing the files is over by now, but reading and aligning them takes longer than the usual 20
  // seconds allow.
  EXPECT_EQ(run(s, {path("old-big.txt"), path("new-big.txt")}, std::chrono::seconds(240)), 0);
}

}  // namespace
