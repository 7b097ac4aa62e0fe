// Help in the real program as a person asks for it: the help window answers
// while a dialog is up, F1 works on disabled menu items and on the inner
// parts of the result views.
#include "tests/qt/program_fixture.h"

#include <QFileDialog>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;

// Drives the whole program through menus, keys and clicks and checks which help panel comes up.
// Each test builds a Scenario of steps, a condition paired with an action, and hands it to run(),
// which starts the program and gives back its exit status. The steps depend on their order: an
// action opens or closes a window, and the next condition looks for that change. Windows are
// looked up afresh at every use, so a closed one reads as null and can end a wait.
class HelpOnDesktop : public ProgramOnDesktop {
 protected:
  QWidget* helpWindow() { return driver_->driver().helpWindow(); }
  // Clicks a button of the help window through the window system, as the
  // mouse does: a window that a modal window blocks does not get the click.
  void clickHelpButton(const QString& text) {
    QPushButton* b = button(helpWindow(), text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    // The click goes to the native window, so the button's centre has to be mapped from the
    // button's own coordinates to those of the help window.
    QTest::mouseClick(helpWindow()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      b->mapTo(helpWindow(), b->rect().center()));
  }
  QFileDialog* fileDialog() { return desktop::topLevel<QFileDialog>(); }
  QAction* active(QMenu* menu) { return menu ? menu->activeAction() : nullptr; }
  // Closing a cascade can leave the menu under it as the active popup, so the loop asks again
  // until no popup is left.
  void closeMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
};

TEST_F(HelpOnDesktop, HelpWindowAnswersWhileAFileDialogOrAProgramDialogIsUp) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("File > Old...", [&] { return mainReady(); }, [&] { choose("File", "Old..."); });
  s.then("F1 in the file dialog", [&] { return fileDialog(); }, [&] { QTest::keyClick(fileDialog(), Qt::Key_F1); });
  s.then("the help over the file dialog", [&] { return helpShown(); }, [&] {
    EXPECT_TRUE(helpText().startsWith("Choosing the old file")) << helpText().toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(helpWindow()));
    // Leaves the event loop time to paint both windows before the whole screen is captured.
    QTest::qWait(200);
    desktop::screenshotOfScreen("help-over-file-dialog");
    clickHelpButton("Index");
  });
  s.then("its Index button answers", [&] { return helpWindowTitle().endsWith("Index"); }, [&] {
    // The click on Index must change the help panel and leave the dialog beneath it open.
    EXPECT_TRUE(fileDialog());
    clickHelpButton("Close");
  });
  s.then("its Close button answers", [&] { return !helpShown(); }, [&] {
    // The dialog has to outlive the help window, and the key click below needs a widget that is
    // not null.
    ASSERT_TRUE(fileDialog());
    QTest::keyClick(fileDialog(), Qt::Key_Escape);
  });
  // Help first, then a dialog of the program's own.
  s.then("the help index", [&] { return !fileDialog() && mainReady(); }, [&] { choose("Help", "Help index..."); });
  // The menu is opened once the help window has become the active one: its
  // activation coming later would close the menu again.
  s.then("the refresh-rate dialog over it", [&] { return helpShown(); }, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowActive(helpWindow()));
    choose("Options", "Hex Refresh Rate", "Hex Options");
  });
  s.then("Using help while the dialog is up", [&] { return dialog("Hex Display Refresh Rate"); },
         [&] { clickHelpButton("Using help"); });
  // helpWindowTitle() is empty while the help window is hidden, so this condition also requires
  // the window to be showing.
  s.then("the panel on using help", [&] { return helpWindowTitle().endsWith("Using help"); }, [&] {
    EXPECT_TRUE(dialog("Hex Display Refresh Rate"));
    clickHelpButton("Close");
  });
  s.then("the help closed, the dialog still up", [&] { return !helpShown(); }, [&] {
    ASSERT_TRUE(dialog("Hex Display Refresh Rate"));
    QTest::keyClick(dialog("Hex Display Refresh Rate"), Qt::Key_Escape);
  });
  // mainReady() asks whether the main window is enabled, which holds again once the modal dialog
  // has gone.
  s.then("exit", [&] { return mainReady(); }, [&] { choose("File", "Exit"); });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // run() starts its status at -1, so 0 shows that the program returned by itself.
  EXPECT_EQ(run(s, {}), 0);
}

TEST_F(HelpOnDesktop, DisabledMenuItemsAreHighlightedAndF1ShowsTheirHelp) {
  // Shared by two steps, so it lives outside their lambdas, which hold it by reference while run()
  // is working.
  QMenu* file = nullptr;
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("the mouse on File > Refresh, disabled before a run", [&] { return mainReady(); }, [&] {
    file = desktop::openMenu(menuBar(), "File");
    ASSERT_NE(file, nullptr);
    QAction* refresh = item("File", "Refresh");
    EXPECT_FALSE(refresh->isEnabled());
    // An open menu is a window of its own, so the item's rectangle in the menu serves as window
    // coordinates without mapping.
    QTest::mouseMove(file->windowHandle(), file->actionGeometry(refresh).center());
    EXPECT_EQ(active(file), refresh);
    QTest::keyClick(file, Qt::Key_F1);
  });
  s.then("the help of File > Refresh", [&] { return helpShown(); }, [&] {
    EXPECT_TRUE(helpText().startsWith("File > Refresh")) << helpText().toStdString();
    // Without hiding the help here, the next step's helpShown() would be true at once, on the
    // panel of Refresh.
    driver_->driver().helpWindow()->hide();
    closeMenus();
    // The arrow keys stop on disabled items too: up from the bottom, past Exit.
    file = desktop::openMenu(menuBar(), "File");
    ASSERT_NE(file, nullptr);
    QTest::keyClick(file, Qt::Key_Up);
    QTest::keyClick(file, Qt::Key_Up);
    // The first Up lands on Exit, the last item, and the second on the item above it.
    EXPECT_EQ(active(file), item("File", "Save Differences As..."));
    QTest::keyClick(file, Qt::Key_F1);
  });
  s.then("the help of File > Save Differences As", [&] { return helpShown(); }, [&] {
    EXPECT_TRUE(helpText().startsWith("File > Save Differences As")) << helpText().toStdString();
    closeMenus();
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // Both files are named, but no step chooses Compare, so the items that need results stay
  // disabled.
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

TEST_F(HelpOnDesktop, F1OnTheHexTableShowsTheHelpOfTheWindow) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  // rows() gives -1 while there is no table, so the wait covers its creation. Rows can arrive
  // during a run, and Compare being enabled again marks the end of it.
  s.then("F1 on a row of the hex table", [&] { return rows(table()) > 0 && item("File", "Compare")->isEnabled(); },
         [&] {
           mainWindow()->activateWindow();
           ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
           QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                             table()->visualRect(table()->model()->index(0, 1)).center());
           // Proves that F1 goes to the inner table and not to the main window, which is the case
           // under test.
           ASSERT_EQ(QApplication::focusWidget(), table());
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
         });
  s.then("the help of the Veldrift window", [&] { return helpShown(); }, [&] {
    EXPECT_TRUE(helpText().startsWith("The Veldrift window")) << helpText().toStdString();
    choose("File", "Exit");
  });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // No step touches the Type menu, yet the test waits for rows in the hex table: the argument "h"
  // selects that view.
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt"), "h"}), 0);
}

}  // namespace
