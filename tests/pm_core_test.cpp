// The window-system layer: handles, the message queue, the list box, dialogs, threads.
#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// One message as it reached the window procedure. The second parameter is not kept, so tests can
// check only the message and its first parameter.
struct Recorded {
  ULONG msg;
  MPARAM mp1;
};
// Shared by every window whose class uses recording_proc, so a test clears it after its setup
// steps to count only what follows.
std::vector<Recorded> received;

// Records first and handles afterwards, so even WM_CREATE lands in the list. That message is
// answered with 0, which lets the creation go on; the rest get the default handling.
MRESULT recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  received.push_back({msg, mp1});
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PmCore : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    received.clear();
    WinInitialize(0);
    WinRegisterClass(0, "Recorder", recording_proc, 0, 0);
  }
  void TearDown() override { pm::resetForTests(); }
  HWND makeWindow() {
    return WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP, 1, nullptr,
                           nullptr);
  }
};

TEST_F(PmCore, WindowWordsKeepAPointerEachUpToTheClassWindowData) {
  int first = 0, second = 0;
  HWND plain = makeWindow();
  EXPECT_EQ(WinQueryWindowPtr(plain, QWL_USER), nullptr);
  EXPECT_TRUE(WinSetWindowPtr(plain, QWL_USER, &first));
  EXPECT_EQ(WinQueryWindowPtr(plain, QWL_USER), &first);
  EXPECT_FALSE(WinSetWindowPtr(plain, sizeof(PVOID), &second)) << "the class has no words of its own";

  WinRegisterClass(0, "TwoWords", recording_proc, 0, 2 * sizeof(PVOID));
  HWND words = WinCreateWindow(HWND_DESKTOP, "TwoWords", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
  EXPECT_TRUE(WinSetWindowPtr(words, sizeof(PVOID), &second));
  EXPECT_EQ(WinQueryWindowPtr(words, sizeof(PVOID)), &second);
  EXPECT_EQ(WinQueryWindowPtr(words, QWL_USER), nullptr);
  // One offset for each way to be wrong: before the start, not on a pointer boundary, and just
  // past the end. With 8-byte pointers the class has 16 bytes, so 0 and 8 are good and 16 is not.
  for (LONG bad : {LONG{-8}, LONG{1}, static_cast<LONG>(2 * sizeof(PVOID))}) {
    EXPECT_FALSE(WinSetWindowPtr(words, bad, &first)) << bad;
    EXPECT_EQ(WinQueryWindowPtr(words, bad), nullptr) << bad;
  }

  WinDestroyWindow(plain);
  EXPECT_FALSE(WinSetWindowPtr(plain, QWL_USER, &first)) << "a stale handle";
  EXPECT_EQ(WinQueryWindowPtr(plain, QWL_USER), nullptr);
}

TEST_F(PmCore, StaleAndForeignHandlesDoNothing) {
  HWND w = makeWindow();
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(WinDestroyWindow(w));
  EXPECT_FALSE(WinSetWindowText(w, "x"));
  EXPECT_EQ(WinSendMsg(w, WM_USER, 0, 0), 0u);
  EXPECT_FALSE(WinEnableWindow(0x7777, FALSE));
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr), 0u);
}

TEST_F(PmCore, PostedMessagesArriveInOrderAndQuitEndsTheLoop) {
  HWND w = makeWindow();
  // Creating the window has already recorded messages; without this the count of five below would
  // be off.
  received.clear();
  for (ULONG i = 0; i < 5; ++i) WinPostMsg(w, WM_USER + i, MPFROMLONG(i), 0);
  // WM_QUIT makes WinGetMsg return false, so the loop ends without dispatching it and five
  // messages are recorded, not six.
  WinPostMsg(w, WM_QUIT, 0, 0);
  QMSG m;
  while (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  ASSERT_EQ(received.size(), 5u);
  for (ULONG i = 0; i < 5; ++i) EXPECT_EQ(received[i].msg, WM_USER + i);
}

TEST_F(PmCore, PostFromAnotherThreadWakesTheWaitingLoop) {
  HWND w = makeWindow();
  received.clear();
  TID tid = 0;
  // Static because the thread function is a lambda without captures, which can reach only static
  // variables. It is set before the thread starts.
  static HWND target;
  target = w;
  ASSERT_EQ(DosCreateThread(
                &tid, [](ULONG_PTR) {
                  // Gives the main thread time to find its queue empty and wait in WinGetMsg,
                  // which is the case under test.
                  DosSleep(20);
                  WinPostMsg(target, WM_USER, 0, 0);
                  WinPostMsg(target, WM_QUIT, 0, 0);
                },
                0, 0, 4096),
            NO_ERROR);
  QMSG m;
  while (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  ASSERT_EQ(received.size(), 1u);
}

TEST_F(PmCore, ListBoxKeepsPostedTextsAfterTheSenderReusesItsBuffer) {
  HWND lb = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP, 107, nullptr,
                            nullptr);
  char buffer[16];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(buffer, sizeof buffer, "line %d ", i);
    // Each post passes the same buffer, which the next round overwrites. Had the text been read
    // only on delivery, all three items would say "overwritten".
    WinPostMsg(lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(buffer));
  }
  std::snprintf(buffer, sizeof buffer, "overwritten");
  pm::pumpPending();
  ASSERT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0)), 3u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1), 0)), 7u);
  char text[8];
  // A buffer one short of the text gets all but the last character and a terminator.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(2, 7), MPFROMP(text))), 6u);
  EXPECT_STREQ(text, "line 2");
  WinSendMsg(lb, LM_DELETEALL, 0, 0);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0)), 0u);
}

TEST_F(PmCore, QueryWindowTextBoundsTheCopy) {
  HWND ef = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP, 103, nullptr,
                            nullptr);
  // Two limits apply in turn: the field cuts the 300 characters to 260, then the 260-byte buffer
  // takes 259 of them and a terminator.
  WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(260), 0);
  std::string name(300, 'n');
  WinSetWindowText(ef, name.c_str());
  EXPECT_EQ(WinQueryWindowTextLength(ef), 260);
  char buffer[260];
  EXPECT_EQ(WinQueryWindowText(ef, sizeof buffer, buffer), 259);
  EXPECT_EQ(std::string(buffer), std::string(259, 'n'));
}

TEST_F(PmCore, LeavingAnEntryFieldTellsItsOwner) {
  HWND owner = makeWindow();
  HWND ef = WinCreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE, 0, 0, 0, 0, owner, HWND_TOP, 103, nullptr,
                            nullptr);
  // The field must hold the focus before it can lose it; the list is cleared in between so that
  // the loss comes first in it.
  WinSetFocus(HWND_DESKTOP, ef);
  received.clear();
  WinSetFocus(HWND_DESKTOP, owner);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().msg, WM_CONTROL);
  EXPECT_EQ(received.front().mp1, MPFROM2SHORT(103, EN_KILLFOCUS));
}

TEST_F(PmCore, SleepingThreadCanBeGivenTheIdleClass) {
  // Static so that the lambda can use it without a capture, and therefore set back to false in
  // case the test runs again in the same process.
  static std::atomic<bool> release{false};
  release = false;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(
                &tid, [](ULONG_PTR) {
                  while (!release) DosSleep(1);
                },
                0, 0, 4096),
            NO_ERROR);
  // The thread loops until release is set, so it is sure to be alive for both priority changes.
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, tid), NO_ERROR);
  EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, tid), NO_ERROR);
  release = true;
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  // The first wait has already collected the thread, so its id no longer names one.
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID);
}

}  // namespace

namespace {

// Takes what the queue holds now, dispatching each message.
void dispatchQueued() {
  QMSG m;
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &m);
}

// Counts since the list was last cleared; a WM_TIMER message carries its timer's id in the first
// parameter.
size_t timerTicks(ULONG id) {
  size_t n = 0;
  for (const Recorded& r : received)
    if (r.msg == WM_TIMER && LONGFROMMP(r.mp1) == id) ++n;
  return n;
}

}  // namespace

// A timer keeps ticking through the queue, never has more than one tick
// waiting there, and is silent once stopped or once its window is gone.
TEST_F(PmCore, TimersPostOneWaitingTickAtATimeUntilStopped) {
  WinCreateMsgQueue(0, 0);
  HWND hwnd = makeWindow();
  EXPECT_EQ(WinStartTimer(0, hwnd, 0, 10), 0u) << "id 0 is no timer";
  EXPECT_EQ(WinStartTimer(0, 0, 7, 10), 0u) << "no window, no timer";
  ASSERT_EQ(WinStartTimer(0, hwnd, 7, 10), 7u);

  // Not dispatched for many periods: still only one tick waits.
  DosSleep(120);
  // About twelve periods of 10 ms have passed by now, yet one tick is expected. Dispatching it
  // also records it, so it counts towards the four awaited below.
  size_t waiting = 0;
  QMSG m;
  while (WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE)) {
    if (m.msg == WM_TIMER) ++waiting;
    WinDispatchMsg(0, &m);
  }
  EXPECT_EQ(waiting, 1u);

  // Dispatched as they come, the ticks go on.
  for (int i = 0; i < 100 && timerTicks(7) < 4; ++i) {
    // At most 100 rounds of 10 ms, so a timer that has stalled fails the check below instead of
    // hanging the test.
    DosSleep(10);
    dispatchQueued();
  }
  EXPECT_GE(timerTicks(7), 4u);

  EXPECT_TRUE(WinStopTimer(0, hwnd, 7));
  EXPECT_FALSE(WinStopTimer(0, hwnd, 7));
  // A tick posted before the stop may still be queued. It is taken out before the count is noted,
  // or it could pass for a tick after the stop.
  dispatchQueued();
  const size_t stopped_at = timerTicks(7);
  DosSleep(50);
  dispatchQueued();
  EXPECT_EQ(timerTicks(7), stopped_at);

  // A window destroyed with its timer running gets nothing more, and its
  // timer ends with the first tick that finds it gone.
  ASSERT_EQ(WinStartTimer(0, hwnd, 8, 10), 8u);
  WinDestroyWindow(hwnd);
  // Cleared after the window is destroyed, since the destruction itself may send it messages.
  received.clear();
  DosSleep(60);
  dispatchQueued();
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(WinStopTimer(0, hwnd, 8));
  WinDestroyMsgQueue(1);
}
