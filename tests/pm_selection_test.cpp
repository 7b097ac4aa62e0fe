// Row selection of the list box and the container, and the clipboard, of the
// window-system layer.
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
  }
  void TearDown() override { pm::resetForTests(); }

  // A box of ten rows, 0 to 9, each appended with LIT_END. Style 0 gives a box that holds one
  // selected row.
  static HWND list(ULONG style) {
    HWND lb = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", style, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    for (int i = 0; i < 10; ++i) WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP("x"));
    return lb;
  }
  // Collects the selection by walking it: ROW_NONE asks for the first selected row, each reply is
  // the starting point for the next query, and ROW_NONE as a reply ends the walk.
  static std::vector<size_t> selected(HWND lb) {
    std::vector<size_t> rows;
    for (auto r = static_cast<size_t>(WinSendMsg(lb, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
         r != ROW_NONE; r = static_cast<size_t>(WinSendMsg(lb, LM_QUERYSELECTION, static_cast<MPARAM>(r), 0)))
      rows.push_back(r);
    return rows;
  }
};

TEST_F(Selection, AnExtendedBoxKeepsRangesMergedAndSplitAndASingleBoxOneRow) {
  struct Case {
    const char* what;
    ULONG style;
    std::vector<size_t> expected;
    size_t cursor;
  };
  // In the extended box 1 to 3 and 4 to 7 join into 1 to 7, taking out 3 splits them into 1 to 2
  // and 4 to 7, and 9 is added. The single box keeps just the last row selected.
  const std::vector<Case> cases = {
      {"extended", LS_EXTENDEDSEL, {1, 2, 4, 5, 6, 7, 9}, 9},
      {"single", 0, {9}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb = list(c.style);
    WinSendMsg(lb, LM_SELECTRANGE, 1, 3);
    WinSendMsg(lb, LM_SELECTRANGE, 7, 4);  // backwards, touching the first range
    WinSendMsg(lb, LM_SELECTITEM, 3, FALSE);
    // Rows end at 9, so 10 is the first index that must be refused, without disturbing the
    // selection or the cursor.
    EXPECT_FALSE(WinSendMsg(lb, LM_SELECTITEM, 10, TRUE)) << "no such row";
    WinSendMsg(lb, LM_SELECTITEM, 9, TRUE);
    EXPECT_EQ(selected(lb), c.expected);
    EXPECT_EQ(WinSendMsg(lb, LM_QUERYCURSOR, 0, 0), c.cursor);
    WinSendMsg(lb, LM_DELETEALL, 0, 0);
    EXPECT_TRUE(selected(lb).empty()) << "the rows took their selection with them";
    EXPECT_EQ(WinSendMsg(lb, LM_QUERYCURSOR, 0, 0), ROW_NONE);
  }
}

TEST_F(Selection, TheClipboardHasOneOpenerAndGivesItsTextToTheDesktopWhenClosed) {
  auto& desktop = pm::headless::driver();
  desktop.setClipboardText("before");
  ASSERT_TRUE(WinOpenClipbrd(0));
  EXPECT_FALSE(WinOpenClipbrd(0)) << "already open";
  EXPECT_STREQ(reinterpret_cast<const char*>(WinQueryClipbrdData(0, CF_TEXT)), "before");
  EXPECT_TRUE(WinEmptyClipbrd(0));
  const std::string text = "row 1\trow\nrow 2\n";
  EXPECT_TRUE(WinSetClipbrdData(0, reinterpret_cast<std::uintptr_t>(text.c_str()), CF_TEXT, CFI_POINTER));
  // Emptying and setting so far touched only the opener's own contents; the desktop still has its
  // old text.
  EXPECT_EQ(desktop.clipboardText(), "before") << "nothing is the desktop's before Close";
  EXPECT_TRUE(WinCloseClipbrd(0));
  EXPECT_EQ(desktop.clipboardText(), text);
  // After closing, both setting and querying fail until someone opens the clipboard again.
  EXPECT_FALSE(WinSetClipbrdData(0, reinterpret_cast<std::uintptr_t>("late"), CF_TEXT, CFI_POINTER)) << "closed";
  EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), 0u);
}

}  // namespace
