// The Qt driver against the layer: the wait and its wake from another thread,
// windows mirrored where the model puts them, typing, focus, the list view and
// message boxes.
#include "pm/controls.h"
#include "pm/qt/listbox.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// One message as the recording procedure got it. The parameters are kept as raw values, so compare
// them as numbers and don't follow them as pointers later.
struct Received {
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};
// Shared by the tests in this file: SetUp empties it, and a test empties it again after building
// its windows when their messages could satisfy a later check. The worker threads below only post,
// so the list needs no lock.
std::vector<Received> received;

// Records the message before handling it, so it is in the list whatever the default handling does.
// Zero for WM_CREATE lets the creation go on.
MRESULT recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  received.push_back({msg, mp1, mp2});
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The message box on screen, if any.
QMessageBox* shownMessageBox() {
  // The visibility check passes over a box that has been answered but still exists as a widget.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// Takes posted messages up to the first of the given number, which it returns
// in m; activation notices and the like are passed over.
bool takePosted(ULONG msg, QMSG& m) {
  // Messages ahead of the match are removed without being dispatched, so successive calls must ask
  // in the order of posting. A failed search leaves the queue empty.
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE))
    if (m.msg == msg) return true;
  return false;
}

// Looks at everything recorded since the list was last emptied, in any order, and ignores mp2.
bool receivedMessage(ULONG msg, MPARAM mp1) {
  for (const auto& r : received)
    if (r.msg == msg && r.mp1 == mp1) return true;
  return false;
}

class QtDriverTest : public ::testing::Test {
 protected:
  // The driver is installed last but before any window is made, so that the windows a test creates
  // get their widgets. Both classes record, so messages to the frame are seen as well as those to
  // its client.
  void SetUp() override {
    pm::resetForTests();
    received.clear();
    WinInitialize(0);
    WinRegisterClass(0, WC_FRAME, recording_proc, 0, 0);
    WinRegisterClass(0, "Client", recording_proc, 0, 0);
    driver_ = std::make_unique<pm::qt::Installed>();
  }
  // The layer is reset while the driver is still installed, the reverse of the order in SetUp.
  void TearDown() override {
    pm::resetForTests();
    driver_.reset();
  }

  // A frame with a client, as a standard window is built.
  void makeFrame() {
    // The frame is created hidden and without a size; the WinSetWindowPos below places, sizes and
    // shows it in one call. The client gets no size here, so a test that needs its measurements
    // waits for them with runUntil.
    frame_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Test frame", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr,
                             nullptr);
    client_ = WinCreateWindow(frame_, "Client", "", WS_VISIBLE, 0, 0, 0, 0, frame_, HWND_TOP, FID_CLIENT,
                              nullptr, nullptr);
    WinSetWindowPos(frame_, HWND_TOP, 10, 10, 640, 480, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  }
  QWidget* widget(HWND hwnd) { return driver_->driver().widgetOf(hwnd); }
  // Lets Qt and the layer's queue run for a while, or until done().
  template <typename Done>
  bool runUntil(Done done, int ms = 5000) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any events. Each turn serves the layer's queue first and then Qt for at most 20 ms,
    // so a flood of Qt events can't starve the posted messages.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pm::pumpPending();
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  // Held by pointer so that TearDown can end it at a chosen moment, after the layer's reset.
  std::unique_ptr<pm::qt::Installed> driver_;
  HWND frame_ = 0;
  HWND client_ = 0;
};

TEST_F(QtDriverTest, WakeFromAnotherThreadEndsTheWaitInQtsEventLoop) {
  makeFrame();
  // Static because the thread's function is a lambda without captures, as a plain function pointer
  // requires; the same holds for the list box test.
  static HWND target;
  target = client_;
  received.clear();
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(
                &tid, [](ULONG_PTR) {
                  // The delay lets the main thread enter its wait first, and leaves room for the
                  // 10 ms timer to fire before the loop ends.
                  DosSleep(50);
                  WinPostMsg(target, WM_USER, 7, 0);
                  // Posted second, so WM_USER is dispatched before WinGetMsg returns zero and ends
                  // the loop.
                  WinPostMsg(target, WM_QUIT, 0, 0);
                },
                0, 0, 0),
            NO_ERROR);
  // A timer of Qt's fires inside the wait: Qt's events flow while the loop waits.
  bool timerFired = false;
  QTimer::singleShot(10, [&] { timerFired = true; });
  QMSG m;
  while (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(receivedMessage(WM_USER, 7));
}

TEST_F(QtDriverTest, ChildrenSitWhereTheModelPutsThemWithTheOriginLowerLeft) {
  makeFrame();
  HWND gb = WinCreateWindow(client_, WC_STATIC, "Old File", WS_VISIBLE | SS_GROUPBOX, 0, 0, 0, 0, client_,
                            HWND_TOP, 340, nullptr, nullptr);
  HWND ef = WinCreateWindow(client_, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, client_, HWND_TOP,
                            103, nullptr, nullptr);
  // The positions below are reckoned from the client's height, so it must have been laid out
  // first.
  ASSERT_TRUE(runUntil([&] { return widget(client_)->height() > 100; }));
  int height = widget(client_)->height();
  WinSetWindowPos(gb, HWND_TOP, 1, height - 45, 300, 45, SWP_SIZE | SWP_MOVE);
  WinSetWindowPos(ef, HWND_TOP, 6, height - 40, 288, 22, SWP_SIZE | SWP_MOVE);
  // The layer counts y up from the bottom edge, Qt down from the top: top = height - y - cy. The
  // group box gives height - (height - 45) - 45 = 0, the field height - (height - 40) - 22 = 18.
  EXPECT_EQ(widget(gb)->geometry(), QRect(1, 0, 300, 45));
  EXPECT_EQ(widget(ef)->geometry(), QRect(6, 18, 288, 22));
  auto* box = qobject_cast<QGroupBox*>(widget(gb));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "Old File");
  EXPECT_TRUE(widget(ef)->isVisible());
}

TEST_F(QtDriverTest, ClientResizeReachesTheProgramAsWmSize) {
  makeFrame();
  ASSERT_TRUE(runUntil([&] { return widget(frame_)->isVisible(); }));
  // Drops the sizes reported while the window was built, so the wait below needs a new WM_SIZE.
  received.clear();
  widget(frame_)->resize(500, 400);
  // Compared with the client's own size, not with 500 by 400, which is the frame's; a WM_SIZE for
  // a passing size doesn't end the wait.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : received)
      if (r.msg == WM_SIZE && SHORT1FROMMP(r.mp2) == widget(client_)->width() &&
          SHORT2FROMMP(r.mp2) == widget(client_)->height())
        return true;
    return false;
  }));
  RECTL rect;
  WinQueryWindowRect(client_, &rect);
  EXPECT_EQ(rect.xRight, widget(client_)->width());
  EXPECT_EQ(rect.yTop, widget(client_)->height());
}

TEST_F(QtDriverTest, TypingSetsTheTextAndLeavingTellsTheOwner) {
  makeFrame();
  HWND ef = WinCreateWindow(client_, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 6, 6, 200, 22, client_,
                            HWND_TOP, 103, nullptr, nullptr);
  HWND other = WinCreateWindow(client_, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 6, 40, 200, 22, client_,
                               HWND_TOP, 104, nullptr, nullptr);
  WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(8), 0);
  auto* edit = qobject_cast<QLineEdit*>(widget(ef));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->maxLength(), 8);
  ASSERT_TRUE(runUntil([&] { return widget(frame_)->isVisible(); }));
  // Qt gives keyboard focus only within an active window, so activation comes first.
  widget(frame_)->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(runUntil([&] { return WinQueryFocus(HWND_DESKTOP) == ef; }));
  QTest::keyClicks(edit, "old.txt-and-more");
  char text[32];
  WinQueryWindowText(ef, sizeof text, text);
  // Sixteen characters were typed; the limit of 8 keeps the first eight.
  EXPECT_STREQ(text, "old.txt-");
  // The control's id is in the low word of mp1 and the notification code in the high word.
  EXPECT_TRUE(receivedMessage(WM_CONTROL, MPFROM2SHORT(103, EN_CHANGE)));
  EXPECT_FALSE(receivedMessage(WM_CONTROL, MPFROM2SHORT(103, EN_KILLFOCUS)));
  widget(other)->setFocus();
  ASSERT_TRUE(runUntil([&] { return receivedMessage(WM_CONTROL, MPFROM2SHORT(103, EN_KILLFOCUS)); }));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);
  // F1 asks the owner for help on the focused control.
  QTest::keyClick(widget(other), Qt::Key_F1);
  // The help request is posted, not sent, so it is looked for in the queue and not in the received
  // list.
  QMSG m;
  ASSERT_TRUE(takePosted(WM_HELP, m));
  EXPECT_EQ(m.hwnd, client_);
  EXPECT_EQ(SHORT1FROMMP(m.mp1), 104);
  // The program setting the text shows at once.
  WinSetWindowText(other, "/tmp/new.txt");
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget(other))->text(), "/tmp/new.txt");
}

TEST_F(QtDriverTest, ListViewShowsItemsPostedFromAnotherThreadInBatches) {
  makeFrame();
  HWND lb = WinCreateWindow(client_, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 1, 1, 300, 200, client_,
                            HWND_TOP, 107, nullptr, nullptr);
  auto* view = qobject_cast<QTableView*>(widget(lb));
  ASSERT_NE(view, nullptr);
  static HWND target;
  target = lb;
  TID tid = 0;
  constexpr int kItems = 20000;
  ASSERT_EQ(DosCreateThread(
                &tid, [](ULONG_PTR) {
                  // One buffer serves each post, so the row texts checked below are right only if
                  // the text is taken at the time of posting.
                  char line[64];
                  for (int i = 0; i < kItems; ++i) {
                    std::snprintf(line, sizeof line, "Ins %6d: line number %d", i + 1, i);
                    WinPostMsg(target, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(line));
                  }
                  // The 64-byte buffer holds 63 of the letters and the terminating zero, still
                  // more than the 29 characters of the longest numbered line.
                  std::snprintf(line, sizeof line, "%s", std::string(200, 'w').c_str());
                  WinPostMsg(target, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(line));
                },
                0, 0, 0),
            NO_ERROR);
  ASSERT_TRUE(runUntil([&] { return view->model()->rowCount() == kItems + 1; }, 20000));
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Ins      1: line number 0");
  // The last numbered row has index 19999 and reads "Ins  20000: line number 19999"; the width of
  // 6 pads as %6d does.
  EXPECT_EQ(view->model()->index(kItems - 1, 0).data().toString(),
            QString("Ins %1: line number %2").arg(kItems, 6).arg(kItems - 1));
  // The longest item is reachable with the horizontal scroll bar.
  runUntil([] { return false; }, 100);
  // The wait above has a condition that never holds: it just gives the view 100 ms to measure its
  // rows.
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  WinSendMsg(lb, LM_DELETEALL, 0, 0);
  ASSERT_TRUE(runUntil([&] { return view->model()->rowCount() == 0; }));
}

TEST_F(QtDriverTest, MessageBoxShowsTextTitleButtonsAndIconAndReturnsTheChoice) {
  makeFrame();
  // The layer's loop keeps dispatching posted messages while the box is up.
  WinPostMsg(client_, WM_USER, 5, 0);
  // WinMessageBox doesn't return until the box is answered, so the checks and the click run from a
  // timer that fires inside its loop.
  QTimer::singleShot(50, [&] {
    auto* box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Unable to open Old File");
    EXPECT_EQ(box->windowTitle(), "Old File Error");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front(), box->button(QMessageBox::Cancel));
    EXPECT_TRUE(receivedMessage(WM_USER, 5));
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "Unable to open Old File", "Old File Error", 0,
                          MB_CANCEL | MB_ICONEXCLAMATION),
            MBID_CANCEL);
  QTimer::singleShot(50, [&] {
    auto* box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, frame_, "Go on?", "Question", 0, MB_YESNO | MB_ERROR), MBID_NO);
}

// As when a signal asks the program to end while a box waits for its answer.
TEST_F(QtDriverTest, AMessageBoxOpenWhenTheProgramIsToldToQuitTakesItsEscapeAnswerAndLeavesTheQuit) {
  makeFrame();
  QTimer::singleShot(50, [] { WinPostMsg(0, WM_QUIT, 0, 0); });
  // The box has no Cancel button, so its escape answer is No.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, frame_, "Go on?", "Question", 0, MB_YESNO), MBID_NO);
  EXPECT_EQ(shownMessageBox(), nullptr);
  QMSG m;
  EXPECT_TRUE(takePosted(WM_QUIT, m)) << "the quit is left for the outer loop";
}

TEST_F(QtDriverTest, ClosingTheFramePostsWmCloseAndLeavesTheDecisionToTheProgram) {
  makeFrame();
  ASSERT_TRUE(runUntil([&] { return widget(frame_)->isVisible(); }));
  received.clear();
  // The close request becomes a posted message and the widget stays up. Nothing pumps the queue in
  // between, so WM_CLOSE is still there to take.
  widget(frame_)->close();
  EXPECT_TRUE(widget(frame_)->isVisible());
  QMSG m;
  ASSERT_TRUE(takePosted(WM_CLOSE, m));
  EXPECT_EQ(m.hwnd, frame_);
}

TEST_F(QtDriverTest, DialogIsLaidOutInDialogUnitsAndAnswersEnterEscapeAndClose) {
  makeFrame();
  HWND dlg = WinCreateWindow(HWND_DESKTOP, pm::WC_DIALOG, "Welcome", FS_SCREENALIGN, 68, -8, 266, 191, frame_,
                             HWND_TOP, 200, nullptr, nullptr);
  HWND text = WinCreateWindow(dlg, WC_STATIC, "Version 1.61", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 8,
                              36, 257, 8, dlg, HWND_TOP, 207, nullptr, nullptr);
  HWND button = WinCreateWindow(dlg, WC_BUTTON, "~Continue", WS_VISIBLE | WS_TABSTOP | BS_DEFAULT, 92, 21, 86,
                                14, dlg, HWND_TOP, 208, nullptr, nullptr);
  // Set by hand, since the dialog is built here window by window; both are in place before it is
  // shown.
  pm::window(dlg)->isDialog = true;
  pm::window(dlg)->defaultButton = 208;
  WinShowWindow(dlg, TRUE);
  QWidget* box = widget(dlg);
  ASSERT_TRUE(runUntil([&] { return box->isVisible(); }));
  EXPECT_EQ(box->windowTitle(), "Welcome");
  EXPECT_EQ(box->size(), QSize(pm::qt::dialogUnitsToPixelsX(266), pm::qt::dialogUnitsToPixelsY(191)));
  QRect buttonRect = widget(button)->geometry();
  EXPECT_EQ(buttonRect.left(), pm::qt::dialogUnitsToPixelsX(92));
  // QRect's bottom() is the last row inside the rectangle, hence the + 1. The button's y of 21
  // dialog units is measured up from the dialog's lower edge.
  EXPECT_EQ(buttonRect.bottom() + 1, box->height() - pm::qt::dialogUnitsToPixelsY(21));
  // The layer marks the mnemonic letter with a tilde, Qt with an ampersand.
  EXPECT_EQ(qobject_cast<QPushButton*>(widget(button))->text(), "&Continue");
  EXPECT_TRUE(qobject_cast<QPushButton*>(widget(button))->isDefault());
  auto* label = qobject_cast<QLabel*>(widget(text));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Version 1.61");
  EXPECT_EQ(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);

  QMSG m;
  // Each action is followed by its own takePosted, which would otherwise throw away the messages
  // of the others. Enter gives the default button's id; Escape gives DID_CANCEL although the
  // dialog has no such button.
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_TRUE(takePosted(WM_COMMAND, m));
  EXPECT_EQ(m.hwnd, dlg);
  EXPECT_EQ(SHORT1FROMMP(m.mp1), 208);
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_TRUE(takePosted(WM_COMMAND, m));
  EXPECT_EQ(SHORT1FROMMP(m.mp1), DID_CANCEL);
  box->close();
  EXPECT_TRUE(box->isVisible());
  ASSERT_TRUE(takePosted(WM_CLOSE, m));
  EXPECT_EQ(m.hwnd, dlg);
  QTest::mouseClick(widget(button), Qt::LeftButton);
  ASSERT_TRUE(takePosted(WM_COMMAND, m));
  EXPECT_EQ(m.mp1, MPFROMSHORT(208));
  EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_PUSHBUTTON);
}

}  // namespace
