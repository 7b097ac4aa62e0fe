// F1 and the menu's highlight against the layer: what reaches the program's
// windows when a person presses F1 on an inner part of a control, or moves
// over menu items, enabled or not.
#include "pm/controls.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Every message that reaches recording_proc, in order. Posted messages stay in the queue until
// they are taken from it, so menuSelectSent looks here while takeHelpRequest looks in the queue.
std::vector<QMSG> sent;

MRESULT recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  sent.push_back({hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The help request posted since the last look, if any.
bool takeHelpRequest(QMSG& m) {
  // Messages ahead of the help request are removed and dropped. On false the queue has been
  // emptied, and m may hold the last message dropped.
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE))
    if (m.msg == WM_HELP) return true;
  return false;
}

// Compares the item's id, the low half of the first parameter, and finds it anywhere since sent
// was last cleared.
bool menuSelectSent(USHORT id) {
  for (const QMSG& m : sent)
    if (m.msg == WM_MENUSELECT && SHORT1FROMMP(m.mp1) == id) return true;
  return false;
}

class HelpKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    sent.clear();
    WinInitialize(0);
    // The frame class is registered with the recording procedure too, so that what the menu bar
    // sends to the frame is seen.
    WinRegisterClass(0, WC_FRAME, recording_proc, 0, 0);
    WinRegisterClass(0, "Client", recording_proc, 0, 0);
    driver_ = std::make_unique<pm::qt::Installed>();
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Keys", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr, nullptr);
    client_ = WinCreateWindow(frame_, "Client", "", WS_VISIBLE, 0, 0, 0, 0, frame_, HWND_TOP, FID_CLIENT, nullptr,
                              nullptr);
  }
  void TearDown() override {
    pm::resetForTests();
    driver_.reset();
  }
  void showFrame() {
    // Key presses go by the focus, so the frame must be both exposed and active before a test
    // clicks in it.
    WinSetWindowPos(frame_, HWND_TOP, 10, 10, 640, 480, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(frame_)));
    widget(frame_)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(frame_)));
  }
  QWidget* widget(HWND hwnd) { return driver_->driver().widgetOf(hwnd); }
  HWND child(HWND parent, PCSZ cls, ULONG style, LONG y, ULONG id) {
    return WinCreateWindow(parent, cls, "", WS_VISIBLE | style, 10, y, 300, 100, parent, HWND_TOP, id, nullptr,
                           nullptr);
  }
  // Clicks the part, then presses F1 where the focus went; the help request posted.
  QMSG f1On(QWidget* part) {
    QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // On a busy machine the focus may move a few events later.
    auto focusReached = [part] {
      QWidget* focus = QApplication::focusWidget();
      return focus && (focus == part || focus->isAncestorOf(part));
    };
    // Up to 200 waits of 10 ms, about two seconds in all.
    for (int tries = 0; tries < 200 && !focusReached(); ++tries) QTest::qWait(10);
    QMSG m{};
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr);
    // Without a focus the empty message goes back, and the caller's comparisons fail instead of
    // the key press crashing.
    if (!focus) return m;
    QTest::keyClick(focus, Qt::Key_F1);
    EXPECT_TRUE(takeHelpRequest(m));
    return m;
  }

  std::unique_ptr<pm::qt::Installed> driver_;
  HWND frame_ = 0;
  HWND client_ = 0;
};

TEST_F(HelpKeys, F1OnAnInnerPartOfAControlAsksTheOwnerForHelpOnTheControl) {
  HWND list = child(client_, WC_LISTBOX, LS_HORZSCROLL, 10, 107);
  HWND container = child(client_, WC_CONTAINER, CCS_READONLY, 120, 120);
  showFrame();
  auto* table = widget(container)->findChild<QTableView*>();
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* part;
    QWidget* widget;
    USHORT id;
  };
  for (const Case& c : {Case{"the list's viewport", static_cast<QTableView*>(widget(list))->viewport(), 107},
                        Case{"the container's table", table->viewport(), 120}}) {
    SCOPED_TRACE(c.part);
    QMSG m = f1On(c.widget);
    // The request goes to the window that owns the control, here the client, and carries the
    // control's id and not that of an inner widget.
    EXPECT_EQ(m.hwnd, client_);
    EXPECT_EQ(SHORT1FROMMP(m.mp1), c.id);
  }

  // A spin button in a dialog: the focus sits in the spin box's line edit.
  HWND dlg = WinCreateWindow(HWND_DESKTOP, pm::WC_DIALOG, "Rate", 0, 20, 20, 200, 80, frame_, HWND_TOP, 1100,
                             nullptr, nullptr);
  HWND spin = WinCreateWindow(dlg, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_MASTER, 10, 40, 80, 12, dlg, HWND_TOP, 1101,
                              nullptr, nullptr);
  // The window is created directly and not through WinDlgBox, so it is marked as a dialog by hand,
  // before it is shown.
  pm::window(dlg)->isDialog = true;
  WinShowWindow(dlg, TRUE);
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget(dlg)));
  auto* edit = widget(spin)->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QMSG m = f1On(edit);
  // The spin button's owner is the dialog, so the request arrives there with the spin button's id
  // 1101, not the dialog's 1100.
  EXPECT_EQ(m.hwnd, dlg);
  EXPECT_EQ(SHORT1FROMMP(m.mp1), 1101);
}

TEST_F(HelpKeys, MenuItemsEnabledOrNotAreHighlightedAndAskForHelp) {
  ASSERT_NE(WinLoadMenu(frame_, 0, 300), 0u);
  showFrame();
  QMenuBar* bar = static_cast<QMainWindow*>(widget(frame_))->menuBar();
  // value(0) gives null for an empty menu bar, which the next line reports.
  QAction* fileAction = bar->actions().value(0);
  ASSERT_NE(fileAction, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(fileAction).center());
  QMenu* file = fileAction->menu();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  struct Case {
    const char* item;
    USHORT id;
    bool enabled;
  };
  for (const Case& c : {Case{"Compare", 307, true}, Case{"Refresh", 304, false}, Case{"Print", 305, false}}) {
    SCOPED_TRACE(c.item);
    QAction* action = nullptr;
    // Each action carries its menu id as data, so items are found by id and not by their text.
    for (QAction* a : file->actions())
      if (a->data().toUInt() == c.id) action = a;
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isEnabled(), c.enabled);
    // Cleared for each item, so that a highlight left from the one before cannot pass for this
    // one.
    sent.clear();
    QTest::mouseMove(file->windowHandle(), file->actionGeometry(action).center());
    EXPECT_EQ(file->activeAction(), action);
    EXPECT_TRUE(menuSelectSent(c.id));
    QTest::keyClick(file, Qt::Key_F1);
    QMSG m{};
    ASSERT_TRUE(takeHelpRequest(m));
    EXPECT_EQ(m.hwnd, frame_);
    EXPECT_EQ(SHORT1FROMMP(m.mp1), c.id);
    // The source tells help asked for from a menu item apart from help asked for on a control.
    EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_MENU);
  }
  // A disabled item highlighted is still not chosen by Enter.
  sent.clear();
  QTest::keyClick(file, Qt::Key_Return);
  QApplication::processEvents();
  QMSG m{};
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) EXPECT_NE(m.msg, WM_COMMAND);
  file->close();
}

}  // namespace
