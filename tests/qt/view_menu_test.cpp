// The View menu on the desktop: its items show their keys, and the keys work
// in the window: F8 selects the first difference in the list, Shift with the
// arrow keys extends the selection, Ctrl+C puts the rows on the clipboard.
#include "tests/qt/program_fixture.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

#include <set>

namespace {

using desktop::ProgramOnDesktop;
using desktop::Scenario;

class ViewMenu : public ProgramOnDesktop {
 protected:
  // A set, so the order in which the selection model lists its rows does not matter.
  std::set<int> selectedRows() {
    std::set<int> rows;
    for (const QModelIndex& index : listView()->selectionModel()->selectedRows()) rows.insert(index.row());
    return rows;
  }
  // The cursor as the program's list reports it, which the tests compare with the Qt view's
  // current row.
  size_t cursorRow() { return static_cast<size_t>(WinSendMsg(window().hwnd_lb, LM_QUERYCURSOR, 0, 0)); }
  QMenu* view() { return desktop::findAction(menuBar()->actions(), "View")->menu(); }
};

TEST_F(ViewMenu, ShowsItsKeysAndTheKeysMoveSelectAndCopyInTheList) {
  Scenario s;
  // Set by one step and used by the next, so it lives outside both.
  QMenu* view = nullptr;
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the View menu opened over the results",
         [&] { return rows(listView()) == 3 && item("File", "Compare")->isEnabled(); }, [&] {
           view = desktop::openMenu(menuBar(), "View");
           ASSERT_NE(view, nullptr);
         });
  s.then("its items with their keys", [&] { return view->isVisible(); }, [&] {
    // Each key is compared in the platform's own spelling, the form in which a menu shows it.
    const std::vector<std::pair<QString, QKeySequence>> keys = {
        {"Next Difference", QKeySequence(Qt::Key_F8)},
        {"Previous Difference", QKeySequence(Qt::SHIFT | Qt::Key_F8)},
        {"Go to Offset...", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Find Again", QKeySequence(Qt::Key_F3)},
        {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
    };
    for (const auto& [text, key] : keys) {
      QAction* a = item("View", text);
      ASSERT_NE(a, nullptr) << text.toStdString();
      EXPECT_EQ(desktop::shownKey(a), key.toString(QKeySequence::NativeText)) << text.toStdString();
    }
    EXPECT_FALSE(item("View", "Go to Offset...")->isEnabled()) << "hex only";
    desktop::screenshotOfScreen("view-menu");
    view->close();
    // Keys go to the active window; the test's screen has no window manager to make it so.
    mainWindow()->activateWindow();
  });
  // Waits for the window to become active, since keys sent before that would not reach the
  // commands.
  s.then("F8 in the list", [&] { return QApplication::activeWindow() == mainWindow(); }, [&] {
    listView()->setFocus();
    QTest::keyClick(listView(), Qt::Key_F8);
  });
  s.then("F8 selected the first difference", [&] { return !selectedRows().empty(); },
         [&] {
           EXPECT_EQ(selectedRows(), std::set<int>{0}) << "the first row, though the list had the focus on it";
           EXPECT_EQ(cursorRow(), 0u);
           // The program's cursor and the view's current row must agree, or Shift with an arrow
           // would extend from the wrong row.
           EXPECT_EQ(listView()->currentIndex().row(), static_cast<int>(cursorRow()));
           // Shift extends the selection from the row F8 went to.
           QTest::keyClick(listView(), Qt::Key_Down, Qt::ShiftModifier);
           // Shift+Down has stretched the selection from row 0 to rows 0 and 1, so the copy takes
           // two rows.
           QTest::keyClick(listView(), Qt::Key_C, Qt::ControlModifier);
         });
  s.then("Ctrl+C copied the two rows selected with Shift",
         [&] { return QApplication::clipboard()->text().count(u'\n') == 2; }, [&] {
           EXPECT_EQ(selectedRows(), (std::set<int>{0, 1}));
           // Each row ends in a newline, the last one too, which is why the step waited for two of
           // them.
           EXPECT_EQ(QApplication::clipboard()->text(), row(listView(), 0) + "\n" + row(listView(), 1) + "\n");
           desktop::screenshot(mainWindow(), "view-rows-selected");
           choose("File", "Exit");
         });
  s.then("Exit shows the welcome box", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

// After Alt+V opened the View menu and Escape closed it, the menu bar keeps
// the keyboard; each press of a key still gives its command once.
TEST_F(ViewMenu, EveryPressOfAKeyWorksAfterTheMenuWasOpenedAndClosedFromTheKeyboard) {
  // Lines b, d and f differ only in case. The list shows two rows for each, six in all, and F8 has
  // three differences to stop at.
  write("old.txt", "a\nb\nc\nd\ne\nf\ng\n");
  write("new.txt", "a\nB\nc\nD\ne\nF\ng\n");
  Scenario s;
  // The cursor's row after the first, second and third F8, noted before the next key is pressed.
  std::vector<size_t> cursors;
  // A key goes where a person's would: to the widget with the keyboard focus.
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The focus may be nowhere after the menu closes; the main window then takes the key.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : mainWindow(), key, modifiers);
  };
  // Compares with the row noted last, so note() must have run before this is asked: back() needs
  // an entry.
  auto moved = [&] { return cursorRow() != cursors.back(); };
  auto note = [&] { cursors.push_back(cursorRow()); };
  s.then("welcome", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  s.then("compare", [&] { return mainReady(); }, [&] { choose("File", "Compare"); });
  s.then("the results", [&] { return rows(listView()) == 6 && item("File", "Compare")->isEnabled(); },
         [&] { mainWindow()->activateWindow(); });
  s.then("Alt+V opens the View menu", [&] { return QApplication::activeWindow() == mainWindow(); },
         [&] { press(Qt::Key_V, Qt::AltModifier); });
  s.then("Escape closes it", [&] { return view()->isVisible(); }, [&] { QTest::keyClick(view(), Qt::Key_Escape); });
  // Waits until the menu is gone, so that the key is not taken by the open menu.
  s.then("F8", [&] { return !view()->isVisible(); }, [&] { press(Qt::Key_F8); });
  // There is no earlier row to compare with yet, so the first F8 is recognised by the selection it
  // makes.
  s.then("F8 again", [&] { return !selectedRows().empty(); }, [&] {
    note();
    press(Qt::Key_F8);
  });
  s.then("F8 a third time", moved, [&] {
    note();
    press(Qt::Key_F8);
  });
  s.then("Shift+F8", moved, [&] {
    note();
    EXPECT_LT(cursors[0], cursors[1]);
    EXPECT_LT(cursors[1], cursors[2]);
    press(Qt::Key_F8, Qt::ShiftModifier);
  });
  s.then("Shift+F8 went back", moved, [&] {
    // Back on the second difference, one step from the third: the press gave its command exactly
    // once.
    EXPECT_EQ(cursorRow(), cursors[1]);
    choose("File", "Exit");
  });
  s.then("Exit shows the welcome box", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  EXPECT_EQ(run(s, {path("old.txt"), path("new.txt")}), 0);
}

}  // namespace

namespace {

// Whether a window stands over the middle of another and wholly on the screen.
void expectCentredOnScreen(QWidget* w, QWidget* over, const char* what) {
  // The screen's area without panels or docks, so a window under one of them counts as off the
  // screen.
  const QRect screen = w->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(w->frameGeometry())) << what << " off the screen";
  const QPoint offset = w->frameGeometry().center() - over->frameGeometry().center();
  // The sideways and the vertical distance are added: 2 and 2 pixels pass, 3 and 2 do not.
  EXPECT_LE(offset.manhattanLength(), 4) << what << " not over the middle of its owner";
}

TEST_F(ViewMenu, DialogsStandCentredWithTheirMarkedLettersAndSideBySideIsForTextOnly) {
  Scenario s;
  s.then("welcome", [&] { return welcomeShown(); }, [&] {
    expectCentredOnScreen(dialog("Welcome to Veldrift"), mainWindow(), "the welcome box");
    continueWelcome();
  });
  s.then("Find", [&] { return mainReady(); }, [&] { choose("View", "Find..."); });
  s.then("the Find dialog", [&] { return dialog("Find"); }, [&] {
    QWidget* find = dialog("Find");
    expectCentredOnScreen(find, mainWindow(), "Find");
    auto* label = find->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The program marks a letter with a tilde and Qt with an ampersand, so the mark has to be
    // translated and no tilde may be left.
    EXPECT_FALSE(label->text().contains(u'~')) << label->text().toStdString();
    EXPECT_EQ(label->text(), "Find &what (any case):") << "W is the marked letter";
    // Keys go to the active window; the test's screen has no window manager to make it so.
    find->activateWindow();
  });
  s.then("Alt+W", [&] { return QApplication::activeWindow() == dialog("Find"); }, [&] {
    QWidget* find = dialog("Find");
    // Moves the focus off the field first; otherwise the next step would hold even if Alt+W did
    // nothing.
    find->findChild<QPushButton*>()->setFocus();
    QTest::keyClick(find, Qt::Key_W, Qt::AltModifier);
  });
  s.then("Alt+W reached the field",
         [&] { return dialog("Find") && QApplication::focusWidget() == dialog("Find")->findChild<QLineEdit*>(); },
         [&] {
           desktop::screenshot(dialog("Find"), "dialog-find-marked-letter");
           QTest::keyClick(dialog("Find"), Qt::Key_Escape);
         });
  // Starts once Escape has closed the dialog. Side by Side is seen enabled here, so that greying
  // it in the next step is a real change.
  s.then("hex", [&] { return !dialog("Find"); }, [&] {
    EXPECT_TRUE(item("View", "Side by Side")->isEnabled());
    choose("Type", "Hex");
  });
  // The condition is itself the check: if the item stayed enabled, the scenario would not get past
  // this step.
  s.then("Side by Side greyed in hex", [&] { return !item("View", "Side by Side")->isEnabled(); }, [&] {
    choose("Type", "Ascii Text");
  });
  s.then("and back for text", [&] { return item("View", "Side by Side")->isEnabled(); },
         [&] { choose("File", "Exit"); });
  s.then("exit", [&] { return welcomeShown(); }, [&] { continueWelcome(); });
  // No file names are passed, as this test runs no comparison.
  EXPECT_EQ(run(s, {}), 0);
}

}  // namespace
