// The status bar of the real program on the desktop: under the results during
// a run and after it, in the desktop's light and dark palettes.
#include "tests/qt/program_fixture.h"

#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;
using desktop::darkPalette;

// Each test runs once for each value of the parameter: true is the dark palette, false the
// desktop's own.
class StatusBarOnDesktop : public ProgramOnDesktop, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ProgramOnDesktop::SetUp();
    // Saved before the dark palette goes in, because the application's palette would otherwise
    // stay changed for the tests after this one.
    before_ = QApplication::palette();
    if (dark()) QApplication::setPalette(darkPalette());
  }
  void TearDown() override {
    QApplication::setPalette(before_);
    ProgramOnDesktop::TearDown();
  }
  bool dark() const { return GetParam(); }
  QString shotName(const char* what) const { return QString("status-bar-") + what + (dark() ? "-dark" : ""); }
  // Null when the window has no label behind it. barText() then gives an empty text, so the steps'
  // conditions can be asked at any time.
  QLabel* bar() { return qobject_cast<QLabel*>(widget(window().hwnd_status)); }
  QString barText() { return bar() ? bar()->text() : QString(); }

  // The bar lies under the active result view, across its width, and can be read.
  void expectUnderTheResults(HWND view) {
    QWidget* client = widget(window().hwndCl);
    ASSERT_NE(bar(), nullptr);
    // One pixel in from the left, 20 high, with one pixel free below. In a client of 600 by 400
    // the bar starts at (1, 379) and is 595 wide.
    EXPECT_EQ(bar()->geometry(), QRect(1, client->height() - 21, client->width() - 5, 20));
    EXPECT_LT(widget(view)->geometry().bottom(), bar()->geometry().top());
    EXPECT_LE(bar()->fontMetrics().horizontalAdvance(barText()), bar()->width());
    EXPECT_NE(bar()->palette().color(QPalette::WindowText), bar()->palette().color(QPalette::Window));
  }

 private:
  QPalette before_;
};

TEST_P(StatusBarOnDesktop, FollowsARunAndTellsWhatItFound) {
  // Nobody opens the pipe for writing, so the comparison has no data to read and goes on until it
  // is stopped, long enough to watch the bar.
  const std::string pipe = path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  QString first;
  SHORT height = 0;
  // Each step pairs a condition with the action taken once it holds, and the action brings about
  // the next condition. The lambdas share first and height by reference, so both must live until
  // run() returns.
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare with a new file nobody writes", [&] { return mainReady(); }, [&] {
    EXPECT_EQ(barText(), "");
    choose("File", "Compare");
  });
  s.then("the bar says the run goes on", [&] { return barText().startsWith("Comparing"); },
         [&] { first = barText(); });
  // No data arrives, so the counts and the percentage stay put, and a changed text can only come
  // from the time at its end.
  s.then("and its clock moves", [&] { return barText() != first; }, [&] {
    EXPECT_TRUE(barText().startsWith(QString::fromUtf8("Comparing 0% \u2014 0 lines deleted, 0 inserted \u2014 ")))
        << barText().toStdString();
    expectUnderTheResults(window().hwnd_lb);
    desktop::screenshot(mainWindow(), shotName("during-run"));
    choose("File", "Stop");
  });
  // The text alone is not enough: Compare must also be enabled again before it can be chosen a
  // second time.
  s.then("stopped", [&] { return barText().startsWith("Stopped") && item("File", "Compare")->isEnabled(); }, [&] {
    QLineEdit* newName = field(window().hwnd_newef);
    newName->selectAll();
    QTest::keyClicks(newName, QString::fromStdString(path("new.txt")));
    choose("File", "Compare");
  });
  s.then("done with the counts", [&] { return barText().startsWith("Done"); }, [&] {
    // One line is "line" and none is "lines", so the wording follows the count.
    EXPECT_TRUE(barText().startsWith(QString::fromUtf8("Done \u2014 1 line deleted, 2 inserted \u2014 ")))
        << barText().toStdString();
    expectUnderTheResults(window().hwnd_lb);
    desktop::screenshot(mainWindow(), shotName("after-run"));
    choose("Type", "Hex");
  });
  s.then("the bar stays under the hex view", [&] { return table() && table()->isVisible(); }, [&] {
    expectUnderTheResults(window().hwnd_container);
    // Kept so that the next step can tell from the program's own height that the resize has
    // reached it.
    height = window().cyClient;
    mainWindow()->showNormal();
    mainWindow()->resize(mainWindow()->width() - 100, mainWindow()->height() - 80);
  });
  s.then("and after a resize", [&] { return window().cyClient != height; }, [&] {
    // Gives the windows inside time to be laid out before they are measured.
    QTest::qWait(100);
    expectUnderTheResults(window().hwnd_container);
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), pipe}), 0);
}

// Names the runs Dark and Light in place of numbers.
INSTANTIATE_TEST_SUITE_P(Palettes, StatusBarOnDesktop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Dark" : "Light"; });

}  // namespace
