// View > Side by Side on the desktop: a small real pair compared through the
// whole program shows in two panes in the list's place, its changed words
// marked, in a light and a dark palette; choosing the item again brings the
// list back.
#include "pm/qt/sidebyside.h"
#include "tests/qt/program_fixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;
using M = pm::qt::SideBySideModel;

// Puts the application's palette back at the end of a test.
struct PaletteKept {
  QPalette kept = QApplication::palette();
  ~PaletteKept() { QApplication::setPalette(kept); }
};

class SideBySideProgram : public ProgramOnDesktop {
 protected:
  pm::qt::SideBySideWidget* panes() { return dynamic_cast<pm::qt::SideBySideWidget*>(widget(window().hwnd_sbs)); }
  QTableView* paneTable() { return panes() ? panes()->table() : nullptr; }
  bool panesShown() { return panes() && panes()->isVisible(); }
};

TEST_F(SideBySideProgram, ASmallPairShowsInTwoPanesInTheListsPlaceInALightAndADarkPalette) {
  PaletteKept kept;
  write("old-words.txt", "alpha\nbeta gamma delta\nepsilon\nzeta\n");
  write("new-words.txt", "alpha\nbeta GAMMA delta\nepsilon\neta\ntheta\n");
  QRect list_place;
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("side by side", [&] { return mainReady(); }, [&] {
    list_place = widget(window().hwnd_lb)->geometry();
    choose("View", "Side by Side");
  });
  s.then("compare", [&] { return mainReady() && panesShown(); }, [&] {
    EXPECT_TRUE(item("View", "Side by Side")->isChecked());
    EXPECT_FALSE(widget(window().hwnd_lb)->isVisible());
    EXPECT_EQ(panes()->geometry(), list_place);
    choose("File", "Compare");
  });
  s.then("the light palette", [&] { return rows(paneTable()) == 5 && item("File", "Compare")->isEnabled(); }, [&] {
    EXPECT_EQ(row(paneTable(), 1, M::oldText), "beta gamma delta");
    EXPECT_EQ(row(paneTable(), 1, M::newText), "beta GAMMA delta");
    EXPECT_EQ(row(paneTable(), 4, M::newNumber), "5");
    EXPECT_EQ(row(paneTable(), 4, M::oldText), "") << "an empty band faces the inserted line";
    desktop::screenshot(mainWindow(), "program-sidebyside-light");
    QApplication::setPalette(desktop::darkPalette());
  });
  s.then("the dark palette", [&] { return paneTable()->palette().color(QPalette::Base) == QColor(30, 30, 30); },
         [&] {
           QTest::qWait(50);
           desktop::screenshot(mainWindow(), "program-sidebyside-dark");
           choose("View", "Side by Side");
         });
  s.then("the list again", [&] { return widget(window().hwnd_lb)->isVisible(); }, [&] {
    EXPECT_FALSE(panesShown());
    EXPECT_EQ(widget(window().hwnd_lb)->geometry(), list_place);
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old-words.txt"), path("new-words.txt")}), 0);
}

}  // namespace
