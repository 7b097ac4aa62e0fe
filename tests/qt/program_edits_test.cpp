// Taking a change across on the desktop: the arrows beside each change in the
// gutter between the panes, drawn in the text's colour in a light and a dark
// palette; a click on one copies its change, and "(modified)" marks the file
// edited until it is saved.
#include "pm/qt/sidebyside.h"
#include "shell/program.h"
#include "tests/qt/program_fixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;
using M = pm::qt::SideBySideModel;

using desktop::PaletteKept;

// Compares a small pair side by side, copies one change to the new file by clicking its arrow, and
// follows the edit from the pane to the saved file. The helpers work on the gutter column of the
// pane table: one grabs a cell as an image and counts ink on each side, another clicks in the
// matching half. The first change is copied while the second stays untouched, so the same arrow
// check can run before the copy and after the switch to the dark palette.
class EditsOnDesktop : public ProgramOnDesktop {
 protected:
  QImage gutterImage(int row) {
    QTableView* t = paneTable();
    return t->viewport()->grab(t->visualRect(t->model()->index(row, M::gutter))).toImage();
  }
  // The pixels of the text's colour in the left and the right half of a gutter cell.
  std::pair<int, int> arrowPixels(int row) {
    const QImage image = gutterImage(row);
    // Read from the palette at each call, so the same count works in light and dark. Blended edge
    // pixels differ from this colour and are left out.
    const QRgb ink = paneTable()->palette().color(QPalette::Text).rgb();
    int left = 0, right = 0;
    // The split is at half the width: in a cell 40 pixels wide, x from 0 to 19 counts as left and
    // 20 to 39 as right.
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == ink) ++(x < image.width() / 2 ? left : right);
    return {left, right};
  }
  void expectArrowsDrawn(const char* palette) {
    SCOPED_TRACE(palette);
    // Row 3 pairs zeta with eta and begins the second change, which runs on into row 4 with theta.
    const auto [left, right] = arrowPixels(3);
    EXPECT_GT(left, 6) << "the arrow to the old file";
    EXPECT_GT(right, 6) << "the arrow to the new file";
    EXPECT_EQ(arrowPixels(0), std::make_pair(0, 0)) << "no arrow beside equal lines";
    EXPECT_EQ(arrowPixels(4), std::make_pair(0, 0)) << "one pair of arrows a change, at its first row";
  }
  void clickArrow(int row, bool to_new) {
    QTableView* t = paneTable();
    const QRect cell = t->visualRect(t->model()->index(row, M::gutter));
    // Aims a quarter of the width in from either edge, the middle of each half. For a cell from x
    // 100 to 139, that is 129 for the new file and 110 for the old one.
    const QPoint at(to_new ? cell.right() - cell.width() / 4 : cell.left() + cell.width() / 4, cell.center().y());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
  }
  std::string contents(const std::string& name) {
    // Binary mode keeps the line ends as they are on disk, so the comparison is exact to the byte.
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(EditsOnDesktop, ArrowsBesideEachChangeCopyItAcrossAndTheEditedFileIsMarkedInALightAndADarkPalette) {
  // The palette belongs to the one QApplication all tests share. The destructor puts it back even
  // when the test fails.
  PaletteKept kept;
  write("old-words.txt", "alpha\nbeta gamma delta\nepsilon\nzeta\n");
  write("new-words.txt", "alpha\nbeta GAMMA delta\nepsilon\neta\ntheta\n");
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("side by side", [&] { return mainReady(); }, [&] { choose("View", "Side by Side"); });
  s.then("compare", [&] { return mainReady() && panes() && panes()->isVisible(); },
         [&] { choose("File", "Compare"); });
  // Four old lines against five new ones make five rows, since theta has no partner.
  s.then("the arrows", [&] { return rows(paneTable()) == 5 && item("File", "Compare")->isEnabled(); }, [&] {
    expectArrowsDrawn("light");
    EXPECT_TRUE(item("Edit", "Copy to Right")->isEnabled());
    clickArrow(1, true);
  });
  s.then("the change copied",
         [&] { return row(paneTable(), 1, M::newText) == "beta gamma delta" && item("File", "Compare")->isEnabled(); },
         [&] {
           // Checks the length of the title: 8 for "New File", 1 for the space and 10 for
           // "(modified)" make 19.
           EXPECT_EQ(WinQueryWindowTextLength(window().hwnd_newgb), 19) << "New File (modified)";
           // The copy has changed the pane but not the file on disk, which still holds GAMMA until
           // Save.
           EXPECT_EQ(contents("new-words.txt"), "alpha\nbeta GAMMA delta\nepsilon\neta\ntheta\n");
           desktop::screenshot(mainWindow(), "program-edits-light");
           QApplication::setPalette(desktop::darkPalette());
         });
  s.then("the dark palette", [&] { return paneTable()->palette().color(QPalette::Base) == QColor(30, 30, 30); },
         [&] {
           QTest::qWait(50);
           expectArrowsDrawn("dark");
           desktop::screenshot(mainWindow(), "program-edits-dark");
           choose("Edit", "Save");
         });
  s.then("saved", [&] { return !item("Edit", "Save")->isEnabled(); }, [&] {
    EXPECT_EQ(contents("new-words.txt"), "alpha\nbeta gamma delta\nepsilon\neta\ntheta\n");
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old-words.txt"), path("new-words.txt")}), 0);
}

}  // namespace
