// The help manager: the panel file, the help tables, and a help instance
// associated with a window that has the main window's ids.
#include "pm/headless/headless.h"
#include "pm/help.h"
#include "pm/helplibrary.h"
#include "pm/pm.h"
#include "pm/resource.h"
#include "pm/stddlg.h"
#include "program_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using pm::headless::HelpShownRecord;
using program_test::TempFolder;

// A reference to the driver's own record, so clearing it here resets what the next request is
// counted against.
std::vector<HelpShownRecord>& shown() { return pm::headless::driver().helpShown; }

TEST(HelpLibraryFile, PanelsHaveTitlesTextAndIndexTerms) {
  pm::HelpLibrary library;
  std::string error;
  ASSERT_TRUE(library.parse("# comment\n"
                            "\n"
                            "@panel 0 Using help\n"
                            "First line.\n"
                            "\n"
                            "@@ starts with an at sign.\n"
                            "\n"
                            "@panel 902 Old...\n"
                            "@index old file\n"
                            "Pick the old file.\n",
                            "lib", error))
      << error;
  ASSERT_NE(library.panel(0), nullptr);
  EXPECT_EQ(library.panel(0)->title, "Using help");
  // The blank line inside the text is kept, the one before the next panel is dropped along with
  // the last line feed, and the doubled at sign becomes a single one.
  EXPECT_EQ(library.panel(0)->text, "First line.\n\n@ starts with an at sign.");
  EXPECT_EQ(library.panel(902)->text, "Pick the old file.");
  EXPECT_EQ(library.panel(903), nullptr);
  auto index = library.index();
  // Two panels give three terms, since each title is a term beside the @index lines. The order
  // ignores case: in plain byte order "Old..." would come before "old file".
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].term, "old file");
  EXPECT_EQ(index[0].panel, 902);
  EXPECT_EQ(index[1].term, "Old...");
  EXPECT_EQ(index[2].term, "Using help");
}

TEST(HelpLibraryFile, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"text before any panel\n", "lib:1: text outside a panel"},
      {"@panel 1 A\n@panel 1 B\n", "lib:2: panel 1 is defined twice"},
      {"@panel 70000 Big\n", "lib:1: a panel number from 0 to 65535 is expected"},
      {"@panel x Title\n", "lib:1: a panel number from 0 to 65535 is expected"},
      {"@panel 5\n", "lib:1: panel 5 has no title"},
      {"@index Lost\n", "lib:1: an index term outside a panel"},
      {"@panel 5 T\n@frobnicate\n", "lib:2: unknown statement @frobnicate"},
  };
  for (const Case& c : cases) {
    // A new library for each case, so that a panel number taken in one cannot count as defined
    // twice in another.
    pm::HelpLibrary library;
    std::string error;
    EXPECT_FALSE(library.parse(c.text, "lib", error)) << c.text;
    // The message starts with the name given to parse and a line number counted from 1.
    EXPECT_EQ(error, c.error);
  }
}

TEST(HelpLibraryFile, TheShippedLibraryHasEveryPanelTheTablesNameAndTheDialogPanels) {
  // A value left in the environment would name another library in place of the shipped one.
  unsetenv("VELDRIFT_HELP");
  std::string error;
  std::string path = pm::findHelpLibrary("VELDRIFT.HLP", error);
  ASSERT_FALSE(path.empty()) << error;
  pm::HelpLibrary library;
  ASSERT_TRUE(library.load(path, error)) << error;
  // Panels required whatever the tables say. 322 is also the extended help in table 800, and a
  // repeated number is merely checked twice.
  std::vector<USHORT> required = {0, 302, 303, 322};
  for (const auto& entry : program_resources().helpTables.at(800)) required.push_back(entry.idExtPanel);
  for (const auto& entry : program_resources().helpSubTables.at(810)) required.push_back(entry.idPanel);
  for (USHORT id : required) {
    const pm::HelpPanel* panel = library.panel(id);
    ASSERT_NE(panel, nullptr) << "panel " << id;
    // A lookup succeeds for a panel with hardly any text too, so the length is checked as well.
    EXPECT_GT(panel->text.size(), 100u) << "panel " << id;
  }
}

TEST(HelpTables, MapTheMainWindowsItemsToTheirPanels) {
  const auto& r = program_resources();
  const auto& table = r.helpTables.at(800);
  // The entries are indexed below, so a wrong count must end the test first.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].idAppWindow, 300);
  EXPECT_EQ(table[0].idSubTable, 810);
  EXPECT_EQ(table[0].idExtPanel, 322);
  EXPECT_EQ(table[1].idAppWindow, 100);
  EXPECT_EQ(table[1].idSubTable, 820);
  EXPECT_EQ(table[1].idExtPanel, 322);
  // The subtable has to exist although it is empty: at() throws for an id the resources lack.
  EXPECT_TRUE(r.helpSubTables.at(820).empty());
  // Pairs of item and panel. Most panels are the item plus 600, as 302 gives 902, but some items
  // share one, as 441 to 444 share 1041. The comparison goes by position, so a reordered resource
  // fails too.
  std::vector<std::pair<USHORT, USHORT>> expected = {
      {302, 902}, {303, 903}, {307, 907}, {305, 905},  {304, 904},  {306, 906},  {330, 930},  {103, 703},  {104, 704},
      {107, 707}, {411, 1011}, {412, 1012}, {413, 1013}, {414, 1014}, {416, 1016}, {417, 1017}, {308, 908},
      {418, 1018}, {313, 1015},
      {421, 921}, {422, 922}, {423, 923}, {424, 924}, {425, 925},   {426, 926},  {427, 927},  {428, 1028}, {121, 927},
      {441, 1041}, {442, 1041}, {443, 1041}, {444, 1041}, {445, 1045},
      {431, 1031}, {432, 1031}, {433, 1033}, {434, 1033}, {435, 1035}, {436, 1035}, {437, 1035}};
  const auto& sub = r.helpSubTables.at(810);
  ASSERT_EQ(sub.size(), expected.size());
  for (size_t i = 0; i < sub.size(); ++i) {
    EXPECT_EQ(sub[i].idItem, expected[i].first);
    EXPECT_EQ(sub[i].idPanel, expected[i].second);
  }
}

// Handles nothing itself, so a help request sent to such a window is answered by the default
// processing.
MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// A frame with the main window's id, a client, and the client's controls.
class HelpInstance : public ::testing::Test {
 protected:
  // The order matters: the reset comes before any window is made, the class is registered before
  // it is used, and the variable is cleared before the help instance looks for its library.
  void SetUp() override {
    pm::resetForTests();
    unsetenv("VELDRIFT_HELP");
    WinInitialize(0);
    WinRegisterClass(0, "HelpTestWindow", plain_proc, 0, 0);
    // The id 300 is the one table 800 lists with subtable 810; it is what makes the item lookups
    // in these tests find their panels.
    frame = WinCreateWindow(HWND_DESKTOP, "HelpTestWindow", "Veldrift", 0, 0, 0, 640, 480, 0, HWND_TOP, 300,
                            nullptr, nullptr);
    client = WinCreateWindow(frame, "HelpTestWindow", "", 0, 0, 0, 640, 480, frame, HWND_TOP, FID_CLIENT,
                             nullptr, nullptr);
    entryField = WinCreateWindow(client, WC_ENTRYFIELD, "", 0, 0, 0, 10, 10, client, HWND_TOP, 103, nullptr,
                                 nullptr);
    help = WinCreateHelpInstance(0, &helpinit);
    ASSERT_NE(help, 0u);
    // The handle alone proves little: an instance is created even when its library cannot be
    // loaded, and the failure is told in ulReturnCode and loadError.
    ASSERT_EQ(helpinit.ulReturnCode, 0u) << pm::window(help)->as<pm::HelpInstanceData>()->loadError;
  }
  void TearDown() override { pm::resetForTests(); }

  // Names help table 800, the window title that shown records repeat, and the library file.
  // Creating an instance writes its return code in here, so tests that create more of them work on
  // copies.
  HELPINIT helpinit{sizeof(HELPINIT), 0, nullptr, PHELPTABLE_FROM_RESOURCE(800), 0, 0, 0, 0, "Veldrift", 0,
                    "VELDRIFT.HLP"};
  HWND frame = 0, client = 0, entryField = 0, help = 0;
};

TEST_F(HelpInstance, HelpRequestsShowThePanelsOfTheTablesAndExtendedHelpForItemsWithout) {
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // Only the frame is associated; the client and the entry field inside it find the instance
  // through the windows above them.
  EXPECT_EQ(WinQueryHelpInstance(client), help);
  EXPECT_EQ(WinQueryHelpInstance(entryField), help);
  struct Case {
    USHORT item;
    USHORT source;
    USHORT panel;
  } cases[] = {
      {302, CMDSRC_MENU, 902},  // File > Old...
      {103, CMDSRC_OTHER, 703},  // old-file entry field
      {107, CMDSRC_OTHER, 707},  // text result list box
      {310, CMDSRC_MENU, 322},  // File > Stop: no entry
      {120, CMDSRC_OTHER, 322},  // hex result container: no entry
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the size of 1 counts this request alone.
    shown().clear();
    // The first parameter carries the item's id, the second the source of the request and whether
    // the pointer was used. Items 310 and 120 have no entry in subtable 810, so they fall back to
    // the extended help panel 322.
    WinSendMsg(client, WM_HELP, MPFROMSHORT(c.item), MPFROM2SHORT(c.source, FALSE));
    ASSERT_EQ(shown().size(), 1u) << c.item;
    EXPECT_FALSE(shown()[0].isIndex);
    EXPECT_EQ(shown()[0].panel, c.panel) << c.item;
    EXPECT_EQ(shown()[0].windowTitle, "Veldrift");
    EXPECT_EQ(shown()[0].instance, help);
  }
}

TEST_F(HelpInstance, HelpMessagesShowUsingHelpTheIndexExtendedHelpAndNamedPanels) {
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // Panel number 0 is an ordinary panel of the library, not a missing value. The four requests add
  // to one record in this order, which the indexes below rely on.
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 0, HM_RESOURCEID), 0u);
  EXPECT_EQ(WinSendMsg(help, HM_HELP_INDEX, 0, 0), 0u);
  EXPECT_EQ(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0u);
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMLONG(302), HM_RESOURCEID), 0u);
  ASSERT_EQ(shown().size(), 4u);
  EXPECT_EQ(shown()[0].panel, 0);
  EXPECT_EQ(shown()[0].panelTitle, "Using help");
  EXPECT_TRUE(shown()[1].isIndex);
  // A lower bound, so that the library can gain panels without a change here.
  EXPECT_GE(shown()[1].index.size(), 20u);
  EXPECT_EQ(shown()[2].panel, 322);
  EXPECT_EQ(shown()[3].panel, 302);
  // The help manager reports a panel it cannot find in a message box, so none may have come up.
  EXPECT_TRUE(pm::headless::driver().messageBoxes.empty());
}

TEST_F(HelpInstance, APanelTheLibraryLacksIsReportedByTheHelpManager) {
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // The failure is told twice, to the sender by the reply and to the user by a message box owned
  // by the associated frame.
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMLONG(4711), HM_RESOURCEID), HMERR_PANEL_NOT_FOUND);
  EXPECT_TRUE(shown().empty());
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, frame);
  EXPECT_EQ(boxes[0].title, "Help");
  EXPECT_NE(boxes[0].text.find("has no panel 4711."), std::string::npos) << boxes[0].text;
}

TEST_F(HelpInstance, WhileAModalDialogRunsOverTheWindowItsTablesAreNotApplied) {
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // A disabled frame stands in for a modal dialog running over it. Its Help button's id belongs to
  // the dialog and must not be looked up in the main window's table.
  WinEnableWindow(frame, FALSE);
  WinSendMsg(client, WM_HELP, MPFROMSHORT(DID_HELP_PB), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  EXPECT_TRUE(shown().empty());
  // Once enabled, the same association works again without being renewed.
  WinEnableWindow(frame, TRUE);
  WinSendMsg(client, WM_HELP, MPFROMSHORT(302), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].panel, 902);
}

TEST_F(HelpInstance, WithoutAnAssociationHelpRequestsShowNothing) {
  WinSendMsg(client, WM_HELP, MPFROMSHORT(302), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(WinQueryHelpInstance(client), 0u);
  EXPECT_TRUE(shown().empty());
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // A window handle of 0 takes the association back, so the request that follows finds no
  // instance.
  ASSERT_TRUE(WinAssociateHelpInstance(help, 0));
  WinSendMsg(client, WM_HELP, MPFROMSHORT(302), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  // A destroyed handle can no longer be associated, and a message sent to it gets 0, not a help
  // manager error.
  EXPECT_FALSE(WinAssociateHelpInstance(help, frame));
  EXPECT_EQ(WinSendMsg(help, HM_HELP_INDEX, 0, 0), 0u);
  EXPECT_TRUE(shown().empty());
}

TEST_F(HelpInstance, ALibraryThatIsMissingDamagedOrNoRegularFileFailsTheAssociationWithItsPathAndWhy) {
  TempFolder folder;
  std::string malformed = folder.write("malformed.hlp", "not a panel file\n");
  // Opening a pipe for reading without a writer would normally block, so the kind of file has to
  // be found out without waiting on it.
  std::string fifo = folder.file("fifo.hlp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A link to itself can never be resolved.
  std::string loop = folder.file("loop.hlp");
  std::filesystem::create_symlink(loop, loop);
  std::string large = folder.write("large.hlp", "@panel 1 Large\n");
  // One byte more than 16 MiB, 16777217 in all; the file begins with a well-formed panel, so its
  // size is what gets it refused.
  std::filesystem::resize_file(large, (16 << 20) + 1);
  // Each folder name has 200 characters, short enough by itself on common file systems, so it is
  // the length of the whole path that fails.
  std::string overlong = folder.file("");
  while (overlong.size() <= PATH_MAX) overlong += std::string(200, 'd') + "/";
  overlong += "veldrift.hlp";
  struct Case {
    std::string named;
    std::string error;
  } cases[] = {
      {"/nonexistent-folder/veldrift.hlp",
       "/nonexistent-folder/veldrift.hlp: the help library cannot be read: No such file or directory"},
      {malformed, malformed + ":1: text outside a panel"},
      {fifo, fifo + ": the help library is a named pipe, not a regular file"},
      {"/dev/null", "/dev/null: the help library is a character device, not a regular file"},
      {folder.file(""), folder.file("") + ": the help library is a folder, not a regular file"},
      {loop, loop + ": the help library cannot be read: Too many levels of symbolic links"},
      {overlong, overlong + ": the help library cannot be read: File name too long"},
      {large, large + ": the help library is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    // Cut short, because the overlong path would fill the trace.
    SCOPED_TRACE(c.named.substr(0, 200));
    setenv("VELDRIFT_HELP", c.named.c_str(), 1);
    HELPINIT h = helpinit;
    HWND instance = WinCreateHelpInstance(0, &h);
    // A failed load still gives an instance, which keeps the reason but refuses the association
    // and answers requests with HMERR_NO_LIBRARY.
    ASSERT_NE(instance, 0u);
    EXPECT_EQ(h.ulReturnCode, HMERR_LOAD_DLL);
    EXPECT_EQ(pm::window(instance)->as<pm::HelpInstanceData>()->loadError, c.error);
    EXPECT_FALSE(WinAssociateHelpInstance(instance, frame));
    EXPECT_EQ(WinSendMsg(instance, HM_HELP_INDEX, 0, 0), HMERR_NO_LIBRARY);
  }
  // From here on the library is looked for by the name in HELPINIT again.
  unsetenv("VELDRIFT_HELP");
  EXPECT_TRUE(shown().empty());

  HELPINIT unknown = helpinit;
  unknown.pszHelpLibraryName = "NOSUCH.HLP";
  HWND instance = WinCreateHelpInstance(0, &unknown);
  EXPECT_EQ(unknown.ulReturnCode, HMERR_LOAD_DLL);
  // rfind with position 0 tests for a prefix: the message must name the running program's folder
  // first and may go on after it.
  EXPECT_EQ(pm::window(instance)->as<pm::HelpInstanceData>()->loadError.rfind(
                "The help library NOSUCH.HLP was not found in " +
                    std::filesystem::read_symlink("/proc/self/exe").parent_path().string(),
                0),
            0u)
      << pm::window(instance)->as<pm::HelpInstanceData>()->loadError;

  HELPINIT missingTable = helpinit;
  // The library loads here, but the resources have no table 801, which is told by a code of its
  // own.
  missingTable.phtHelpTable = PHELPTABLE_FROM_RESOURCE(801);
  EXPECT_NE(WinCreateHelpInstance(0, &missingTable), 0u);
  EXPECT_EQ(missingTable.ulReturnCode, HMERR_NO_HELPTABLE);
}

TEST_F(HelpInstance, VeldriftHelpNamesAnotherLibrary) {
  std::string path = ::testing::TempDir() + "veldrift-other.hlp";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("@panel 902 Another old\nOther text.\n", f);
  std::fclose(f);
  setenv("VELDRIFT_HELP", path.c_str(), 1);
  HELPINIT h = helpinit;
  HWND other = WinCreateHelpInstance(0, &h);
  // The variable and the file are both gone before the first request, so the library must have
  // been found and read in full while the instance was created.
  unsetenv("VELDRIFT_HELP");
  std::remove(path.c_str());
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(WinAssociateHelpInstance(other, frame));
  WinSendMsg(client, WM_HELP, MPFROMSHORT(302), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  // The item still leads to panel 902 by the program's own table; only the panel's title and text
  // come from the other library.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].panelTitle, "Another old");
  EXPECT_EQ(shown()[0].text, "Other text.");
}

}  // namespace
