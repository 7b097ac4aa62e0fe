// Standard frames, the menu control and help instances of the window-system layer.
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/help.h"
#include "pm/menu.h"
#include "pm/pm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One message as client_proc received it. The parameters stay packed, so tests compare them with
// values built by the same MPFROM macros.
struct Seen {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};
// A plain window procedure has no fixture to write to, so the record is global. Creating the
// windows in SetUp already fills it; a test that wants only the messages of its own action clears
// it just before.
std::vector<Seen> seen;
BOOL menuSelectReply = TRUE;

// Records the message before answering it, so a refused WM_MENUSELECT shows up in seen as well.
// Answering FALSE there is how an owner turns a menu choice down; the rest goes to the default
// procedure.
MRESULT client_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  seen.push_back({hwnd, msg, mp1, mp2});
  if (msg == WM_MENUSELECT && !menuSelectReply) return FALSE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> messagesSeen() {
  std::vector<ULONG> msgs;
  for (const Seen& s : seen) msgs.push_back(s.msg);
  return msgs;
}

// Each test starts with a hidden standard frame with identity 300, its client run by client_proc,
// and the menu found under FID_MENU.
class PmFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    seen.clear();
    menuSelectReply = TRUE;
    WinInitialize(0);
    WinCreateMsgQueue(0, 0);
    // The class has to be registered before WinCreateStdWindow names it for the client.
    WinRegisterClass(0, "TestClient", client_proc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestClient", "Title", 0, 0, 300, &client);
    menu = WinWindowFromID(frame, FID_MENU);
  }
  void TearDown() override { pm::resetForTests(); }
  // Asks for one item's attributes, with TRUE in the high half so that submenus are searched too.
  // The reply holds just the bits under mask, so a set bit compares equal to the mask itself and a
  // clear one to 0.
  USHORT attr(USHORT id, USHORT mask) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
  }
  HWND frame = 0, client = 0, menu = 0;
};

TEST_F(PmFrame, FrameHoldsMenuAndClientWhoseCreationComesFirstAndWhoseSizeFollows) {
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindowUShortId(frame), 300u);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), frame);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().msg, static_cast<ULONG>(WM_CREATE));

  seen.clear();
  // SWP_MAXIMIZE overrides the 300 by 210 given here: the client ends up 1024 by 768.
  WinSetWindowPos(frame, HWND_TOP, 30, 30, 300, 210, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_MAXIMIZE);
  EXPECT_TRUE(WinIsWindowVisible(frame));
  RECTL rcl;
  WinQueryWindowRect(client, &rcl);
  EXPECT_EQ(rcl.xRight, 1024);
  EXPECT_EQ(rcl.yTop, 768);
  // Moving, sizing, showing and maximizing in one call must reach the client as a single WM_SIZE,
  // with the new width in the low half of mp2 and the height in the high half.
  ASSERT_EQ(messagesSeen(), std::vector<ULONG>{WM_SIZE});
  EXPECT_EQ(seen[0].mp2, MPFROM2SHORT(1024, 768));
}

TEST_F(PmFrame, FramePassesCloseCommandsAndProgramMessagesToItsClient) {
  seen.clear();
  // Both messages are posted to the frame, not to the client, and wait in the queue until the loop
  // below dispatches them in posting order.
  WinPostMsg(frame, WM_USER + 3, 7, 0);
  WinPostMsg(frame, WM_CLOSE, 0, 0);
  QMSG m;
  while (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  ASSERT_EQ(messagesSeen(), (std::vector<ULONG>{WM_USER + 3, WM_CLOSE}));
  EXPECT_EQ(seen[0].hwnd, client);
  EXPECT_EQ(seen[0].mp1, 7u);
}

TEST_F(PmFrame, MenuSearchesSubmenusOnlyWhenAskedAndKeepsTemplateTextAndAttributes) {
  ASSERT_NE(menu, 0u);
  char text[32];
  // The low half of mp1 names the item and the high half gives the buffer size. The reply is the
  // length without the terminating zero: "E~xit" counts 5, the mnemonic mark included.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(306, sizeof text), MPFROMP(text))), 5u);
  EXPECT_STREQ(text, "E~xit");
  EXPECT_EQ(attr(401, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(attr(310, MIA_DISABLED), MIA_DISABLED);
  // A cascade item is found only with the include-submenus flag.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(311, FALSE), MPFROMSHORT(MIA_CHECKED))), 0);
  EXPECT_EQ(attr(311, MIA_CHECKED), MIA_CHECKED);

  // In mp2 the low half is the mask and the high half the new values: this line sets the check
  // mark of 312, and the next, with value 0, clears that of 311.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(312, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(311, TRUE), MPFROM2SHORT(MIA_CHECKED, 0));
  EXPECT_EQ(attr(312, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(attr(311, MIA_CHECKED), 0);
  // Only the bits under the mask change.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(312, TRUE), MPFROM2SHORT(MIA_DISABLED, 0xFFFF));
  // The value 0xFFFF came with the mask MIA_DISABLED, so it added that one bit, and the check mark
  // set earlier is still there.
  EXPECT_EQ(attr(312, MIA_CHECKED | MIA_DISABLED), MIA_CHECKED | MIA_DISABLED);
  // An unknown item is answered with 0 and changes nothing that the caller could mistake for
  // success.
  EXPECT_EQ(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(999, TRUE), MPFROM2SHORT(MIA_CHECKED, 0)), 0u);
}

TEST_F(PmFrame, ChoosingAnItemSelectsItThenPostsTheCommandToTheClient) {
  seen.clear();
  ASSERT_TRUE(pm::chooseMenuItem(menu, 307));
  // The path to 307 leads through pull-down 301: the client hears that 301 is about to open, then
  // that it is highlighted (FALSE, not yet a choice), then that 307 is chosen (TRUE).
  ASSERT_EQ(messagesSeen(), (std::vector<ULONG>{WM_INITMENU, WM_MENUSELECT, WM_MENUSELECT}));
  EXPECT_EQ(seen[0].mp1, MPFROMSHORT(301));
  EXPECT_EQ(seen[1].mp1, MPFROM2SHORT(301, FALSE));
  EXPECT_EQ(seen[2].mp1, MPFROM2SHORT(307, TRUE));
  EXPECT_EQ(seen[2].mp2, MPFROMHWND(menu));
  // The three messages above were sent and arrived during the call. WM_COMMAND is posted, so it
  // appears only once the queue is pumped.
  pm::pumpPending();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].msg, static_cast<ULONG>(WM_COMMAND));
  EXPECT_EQ(seen[3].hwnd, client);
  EXPECT_EQ(seen[3].mp1, MPFROMSHORT(307));
  EXPECT_EQ(seen[3].mp2, MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

TEST_F(PmFrame, WhatAPersonCannotChooseSendsNothing) {
  // Done before the clear, so that nothing from this setup can end up in the record that must stay
  // empty.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(410, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  seen.clear();
  EXPECT_FALSE(pm::chooseMenuItem(menu, 310));   // disabled item
  EXPECT_FALSE(pm::chooseMenuItem(menu, 311));   // under a disabled pull-down
  EXPECT_FALSE(pm::chooseMenuItem(menu, 351));   // separator
  EXPECT_FALSE(pm::chooseMenuItem(menu, 301));   // a pull-down itself
  EXPECT_FALSE(pm::chooseMenuItem(menu, 4242));  // no such item
  // Item 307 can be chosen otherwise, as the test above shows, so a refusal here comes from the
  // disabled frame alone.
  WinEnableWindow(frame, FALSE);                 // a modal dialog owns the frame
  EXPECT_FALSE(pm::chooseMenuItem(menu, 307));
  EXPECT_TRUE(seen.empty());
  WinEnableWindow(frame, TRUE);
  menuSelectReply = FALSE;  // the owner refuses the selection: no command
  seen.clear();
  EXPECT_FALSE(pm::chooseMenuItem(menu, 307));
  pm::pumpPending();
  // A refusal comes after the messages have gone out, so all three are recorded; what must be
  // missing, even after pumping, is the WM_COMMAND.
  EXPECT_EQ(messagesSeen(), (std::vector<ULONG>{WM_INITMENU, WM_MENUSELECT, WM_MENUSELECT}));
}

TEST_F(PmFrame, TerminateReleasesWindowsAndADestroyedQueueRefusesPosts) {
  WinDestroyWindow(client);
  EXPECT_TRUE(WinIsWindow(0, frame));
  // The windows outlive their queue, but there is nowhere left to post to, so WinPostMsg has to
  // fail, also for a message that carries a text pointer.
  WinDestroyMsgQueue(1);
  EXPECT_FALSE(WinPostMsg(frame, WM_USER, 0, 0));
  char text[] = "x";
  EXPECT_FALSE(WinPostMsg(frame, LM_INSERTITEM, 0, MPFROMP(text)));
  WinTerminate(0);
  EXPECT_FALSE(WinIsWindow(0, frame));
  EXPECT_FALSE(WinIsWindow(0, menu));
}

// Sets an environment variable, or unsets it when value is null, and puts the former state back at
// the end of the scope, even when an ASSERT leaves the test early.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may not survive the setenv below.
    // had_ tells a variable that was unset from one that was empty.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

HELPINIT helpInit() {
  HELPINIT h{};
  h.cb = sizeof h;
  h.phtHelpTable = PHELPTABLE_FROM_RESOURCE(800);
  h.pszHelpWindowTitle = "Title";
  // No library of this name exists, so whether help loads depends on VELDRIFT_HELP, which the test
  // sets around each call.
  h.pszHelpLibraryName = "NO-SUCH-LIBRARY.HLP";
  return h;
}

TEST_F(PmFrame, HelpAssociationNeedsTheHelpLibrary) {
  {
    ScopedEnv env("VELDRIFT_HELP", VELDRIFT_HELP_LIBRARY);
    HELPINIT h = helpInit();
    HWND help = WinCreateHelpInstance(0, &h);
    ASSERT_NE(help, 0u);
    EXPECT_EQ(h.ulReturnCode, 0u);
    EXPECT_EQ(WinQueryHelpInstance(client), 0u);
    EXPECT_TRUE(WinAssociateHelpInstance(help, frame));
    // The instance was associated with the frame, yet the client finds it: the query looks beyond
    // the window it is given.
    EXPECT_EQ(WinQueryHelpInstance(client), help);
    EXPECT_EQ(pm::window(help)->as<pm::HelpInstanceData>()->helpTable, 800);
    EXPECT_TRUE(WinDestroyHelpInstance(help));
    EXPECT_EQ(WinQueryHelpInstance(client), 0u);
  }
  // Two ways to fail: a path to a file that does not exist, and null, which makes ScopedEnv unset
  // the variable. The cast gives both list elements the same type, which the loop needs.
  for (const char* named : {VELDRIFT_FIXTURES "/no-such-file.hlp", static_cast<const char*>(nullptr)}) {
    ScopedEnv env("VELDRIFT_HELP", named);
    HELPINIT h = helpInit();
    HWND help = WinCreateHelpInstance(0, &h);
    EXPECT_EQ(h.ulReturnCode, HMERR_LOAD_DLL);
    EXPECT_FALSE(WinAssociateHelpInstance(help, frame));
  }
}

}  // namespace

namespace {

// The thread bodies are lambdas without captures, so they exchange values with the test through
// these globals.
std::atomic<TID> published{0};
std::atomic<TID> seenByThread{0};

TEST(PmThreads, SuspendedThreadRunsOnlyAfterResumeAndSeesWhatWasPublishedBefore) {
  pm::resetForTests();
  published = 0;
  seenByThread = 0;
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, [](ULONG_PTR) { seenByThread = published.load(); }, 0, CREATE_SUSPENDED, 4096),
            NO_ERROR);
  ASSERT_NE(tid, 0u);
  // Gives a thread that wrongly started at once the time to store its value.
  DosSleep(20);
  EXPECT_EQ(seenByThread.load(), 0u) << "a suspended thread must not run";
  // Stored before the resume, so the thread must read the nonzero tid. If it had run earlier, it
  // would have stored 0 and the comparison after the wait would fail.
  published = tid;
  EXPECT_EQ(DosResumeThread(tid), NO_ERROR);
  EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(seenByThread.load(), published.load());

  pm::refuseThreadsForTests(true);
  TID refused = 0;
  EXPECT_NE(DosCreateThread(&refused, [](ULONG_PTR) {}, 0, 0, 4096), NO_ERROR);
  EXPECT_EQ(refused, 0u);
  // There is no fixture with a TearDown here, so the test itself ends the refusal of threads.
  pm::resetForTests();
}

}  // namespace
