// The spin button, the standard file and font dialogs and font metrics of the
// window-system layer.
#include "pm/gpi.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "pm/stddlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Leaves every message to the default handling, so the owner window adds no behaviour of its own
// to what the tests see.
MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

class StdDialogs : public ::testing::Test {
 protected:
  // The tests count dialog and message box records from zero, so each needs a freshly reset window
  // system. The class must be registered before the owner window can be created from it.
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "StdDlgOwner", plain_proc, 0, 0);
    owner = WinCreateWindow(HWND_DESKTOP, "StdDlgOwner", "Owner", WS_VISIBLE, 0, 0, 640, 480, 0, HWND_TOP, 300,
                            nullptr, nullptr);
  }
  void TearDown() override { pm::resetForTests(); }
  pm::headless::HeadlessDriver& headless() { return pm::headless::driver(); }
  HWND owner = 0;
};

TEST_F(StdDialogs, SpinButtonKeepsItsValueWithinItsLimitsAndTakesOverValidTypedEntries) {
  HWND spin = WinCreateWindow(owner, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_NUMERICONLY | SPBS_MASTER, 0, 0, 26, 12,
                              owner, HWND_TOP, 501, nullptr, nullptr);
  // The upper limit comes first, then the lower one.
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0));
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(7), 0);
  // Starts outside the limits, so a query that writes nothing would show.
  LONG value = -1;
  EXPECT_TRUE(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), 0));
  EXPECT_EQ(value, 7);

  // The cases build on one another. Once 10 has been accepted, each refused entry returns FALSE
  // but still hands back 10, the last valid value. Spaces around a number are accepted; an empty
  // entry, trailing letters and numbers outside 0 to 10 are not.
  struct Case {
    const char* typed;
    BOOL valid;
    LONG value;
  } cases[] = {{"4", TRUE, 4}, {" 10 ", TRUE, 10}, {"11", FALSE, 10}, {"-1", FALSE, 10}, {"3x", FALSE, 10},
               {"", FALSE, 10},  {"99999999999999", FALSE, 10}};
  for (const Case& c : cases) {
    WinSetWindowText(spin, c.typed);
    EXPECT_EQ(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), 0), static_cast<MRESULT>(c.valid)) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }

  WinSendMsg(spin, SPBM_SPINUP, MPFROMLONG(1), 0);  // past the upper limit to the lower one
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  EXPECT_EQ(value, 0);
  // A value set by message is not refused but drawn to the nearest limit: 5000 becomes 10, and the
  // text in the field follows.
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(5000), 0);
  WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), 0);
  EXPECT_EQ(value, 10);
  char text[8];
  WinQueryWindowText(spin, sizeof text, text);
  EXPECT_STREQ(text, "10");
}

FILEDLG openDialogRecord(const char* start) {
  FILEDLG fd{};
  fd.cbSize = sizeof fd;
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
  fd.pszTitle = "Specify Old File";
  std::strcpy(fd.szFullFile, start);
  return fd;
}

TEST_F(StdDialogs, FileDialogStartsFromTheRecordsNameAndBringsTheAcceptedNameBack) {
  bool ownerWasDisabled = false;
  // The handler plays the user: a name means OK, an empty optional means Cancel. Whether the owner
  // is disabled can only be seen from in here, because the dialog enables it again before
  // returning.
  headless().onFileDialog = [&](const pm::headless::FileDialogRecord&) -> std::optional<std::string> {
    ownerWasDisabled = !WinIsWindowEnabled(owner);
    return std::string("/home/user/old.txt");
  };
  FILEDLG fd = openDialogRecord("*.*");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, owner, &fd), 0u);
  EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
  EXPECT_STREQ(fd.szFullFile, "/home/user/old.txt");
  ASSERT_EQ(headless().fileDialogs.size(), 1u);
  EXPECT_EQ(headless().fileDialogs[0].title, "Specify Old File");
  EXPECT_EQ(headless().fileDialogs[0].fullFile, "*.*");
  EXPECT_EQ(headless().fileDialogs[0].owner, owner);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
}

TEST_F(StdDialogs, FileDialogCancelledOrWithANameTooLongForTheRecordChangesNothing) {
  // The record holds 259 characters and the terminating zero, so 260 is the shortest name that
  // does not fit. It ends like a cancelled dialog, but with a message box, while a plain cancel
  // stays silent.
  for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional(std::string(260, 'n'))}) {
    // Emptied on each pass, so the box examined after the loop is the one from the name that was
    // too long.
    headless().messageBoxes.clear();
    headless().onFileDialog = [&](const pm::headless::FileDialogRecord&) { return answer; };
    FILEDLG fd = openDialogRecord("/kept/name");
    WinFileDlg(HWND_DESKTOP, owner, &fd);
    EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));
    EXPECT_STREQ(fd.szFullFile, "/kept/name");
    EXPECT_EQ(headless().messageBoxes.size(), answer ? 1u : 0u);
  }
  EXPECT_EQ(headless().messageBoxes[0].text,
            "The name of the chosen file is longer than 259 characters, so it cannot be used.");
  EXPECT_EQ(headless().messageBoxes[0].owner, owner);

  headless().onFileDialog = nullptr;  // nobody answers: cancelled
  FILEDLG fd = openDialogRecord("*.*");
  WinFileDlg(HWND_DESKTOP, owner, &fd);
  EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));
}

TEST_F(StdDialogs, FontDialogReturnsFamilyAndSizeBoundedByTheFamilyBuffer) {
  char family[260] = "System Proportional";
  FONTDLG fd{};
  fd.cbSize = sizeof fd;
  fd.pszFamilyname = family;
  fd.usFamilyBufLen = sizeof family;
  // Nominal sizes are in tenths of a point, while the fixed-point size has whole points in its
  // upper half and the fraction in its lower. The chosen 125 thus comes back as 12 and 0x8000,
  // which is 12.5.
  fd.sNominalPointSize = 100;
  fd.fxPointSize = MAKEFIXED(10, 0);
  headless().onFontDialog = [](const pm::headless::FontDialogRecord&) -> std::optional<pm::FontChoice> {
    return pm::FontChoice{"System Monospaced", 125};
  };
  EXPECT_NE(WinFontDlg(HWND_DESKTOP, owner, &fd), 0u);
  ASSERT_EQ(headless().fontDialogs.size(), 1u);
  EXPECT_EQ(headless().fontDialogs[0].initial.family, "System Proportional");
  EXPECT_EQ(headless().fontDialogs[0].initial.nominalPointSize, 100);
  EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_OK));
  EXPECT_STREQ(family, "System Monospaced");
  EXPECT_STREQ(fd.fAttrs.szFacename, "System Monospaced");
  EXPECT_EQ(fd.sNominalPointSize, 125);
  EXPECT_EQ(fd.fxPointSize, MAKEFIXED(12, 0x8000));

  // The same handler answers again, but the 17 characters of its family name do not fit into 8
  // bytes with the terminating zero. The call itself still succeeds; the result is Cancel and the
  // buffer keeps its old name.
  char small[8] = "Sys";
  fd.pszFamilyname = small;
  fd.usFamilyBufLen = sizeof small;
  EXPECT_NE(WinFontDlg(HWND_DESKTOP, owner, &fd), 0u);
  EXPECT_EQ(fd.lReturn, static_cast<LONG>(DID_CANCEL));
  EXPECT_STREQ(small, "Sys");
  ASSERT_EQ(headless().messageBoxes.size(), 1u);
  EXPECT_EQ(headless().messageBoxes[0].text,
            "The name of the chosen font is longer than 7 characters, so it cannot be used.");

  // Without a family buffer the call itself fails and returns 0, unlike a cancelled dialog.
  fd.pszFamilyname = nullptr;
  EXPECT_EQ(WinFontDlg(HWND_DESKTOP, owner, &fd), 0u);
}

TEST_F(StdDialogs, FontMetricsDescribeTheFontTheWindowShows) {
  HWND child = WinCreateWindow(owner, WC_LISTBOX, "", 0, 0, 0, 10, 10, owner, HWND_TOP, 107, nullptr, nullptr);
  FONTMETRICS fm{};
  HPS hps = WinGetPS(child);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFamilyname, "System Proportional");
  EXPECT_EQ(fm.sNominalPointSize, 100);
  // The font is set on the owner, but the metrics are asked for the child, which has none of its
  // own and so takes it over. The presentation space obtained before the change reports the new
  // font too. The size in front of the dot is in whole points, so 12 becomes 120.
  char font[] = "12.System Monospaced";
  WinSetPresParam(owner, PP_FONTNAMESIZE, sizeof font, font);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFamilyname, "System Monospaced");
  EXPECT_EQ(fm.sNominalPointSize, 120);
  EXPECT_TRUE(WinReleasePS(hps));
  // A released presentation space can no longer be queried.
  EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
}

}  // namespace
