// Start-up and shutdown of the whole program, the main window's layout and
// the menu's check marks, driven through the menu as a person would.
#include "program_harness.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace program_test {
namespace {

using Startup = ProgramTest;

// Fields stand in the order of the brace lists in the tests, so {1, 22, 635, 289} reads as x 1, y
// 22, width 635, height 289. Presentation Manager measures y upwards from the bottom edge.
struct Placed {
  LONG x, y, cx, cy;
};

// Uses EXPECT rather than ASSERT so that one wrong coordinate does not hide the other three; what
// names the window, because a failure is reported at these shared lines and not at the caller's.
void expect_at(HWND hwnd, Placed p, const char* what) {
  SWP swp = position(hwnd);
  EXPECT_EQ(swp.x, p.x) << what;
  EXPECT_EQ(swp.y, p.y) << what;
  EXPECT_EQ(swp.cx, p.cx) << what;
  EXPECT_EQ(swp.cy, p.cy) << what;
}

// A stored record: hex type, Slow speed, Show all data for text.
void store_hex_slow_record() {
  // The settings are four-byte numbers stored low byte first, so setting the single byte at an
  // offset gives that slot the value 1 while the zeroed rest reads as 0.
  BYTE record[40] = {};
  record[12] = 1;  // asciishowalldata
  record[24] = 1;  // do_hex_compare
  record[34] = 10;
  record[36] = 1;  // speed_ch = slow
  // A failed ASSERT returns from this helper only; the calling test would carry on without the
  // stored record.
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", record, sizeof record));
}

// Each case plays one whole program run and then looks at three places: the entry fields while the
// window existed, the exit code, and the record written at the end.
TEST_F(Startup, CommandLineNamesAndTypeWinOverTheStoredSettingsWhichAreSavedAtTheEnd) {
  struct Case {
    std::vector<std::string> args;
    ULONG ascii, hex, checksum;
  };
  // The three numbers are the expected type slots at offsets 20, 24 and 28, of which exactly one
  // is set. "Hx" and "C" show that neither the full word nor its case matters.
  const std::vector<Case> cases = {
      {{"old.txt", "new.txt", "hex"}, 0, 1, 0},
      {{"old.txt", "new.txt", "Hx"}, 0, 1, 0},
      {{"old.txt", "new.txt", "checksum"}, 0, 0, 1},
      {{"old.txt", "new.txt", "C"}, 0, 0, 1},
      {{"old.txt", "new.txt", "text"}, 1, 0, 0},  // no letter for text: the stored type stays
      {{"old.txt", "new.txt", ""}, 1, 0, 0},
      {{"old.txt", "new.txt", "ascii", "hex"}, 1, 0, 0},  // arguments after the third are ignored
      {{"old.txt"}, 1, 0, 0},
      {{}, 1, 0, 0},
  };
  // The profile is removed before every case because the run before it saved its type. Without
  // that, the "text" case would start from the checksum stored by "C" and find 0, 0, 1 instead of
  // 1, 0, 0.
  for (const Case& c : cases) {
    // back() must not be called on an empty vector, which the last case has.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    pm::resetForTests();
    std::filesystem::remove(profile);
    std::string old_field, new_field;
    ProgramRun run;
    // The steps are queued here and played inside run.run, so the fields are copied out while
    // their windows still exist and compared after the program has ended.
    run.act([&] {
          old_field = text_of(window().hwnd_oldef);
          new_field = text_of(window().hwnd_newef);
        })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run(c.args), 0);
    EXPECT_EQ(old_field, c.args.size() >= 1 ? c.args[0] : "");
    EXPECT_EQ(new_field, c.args.size() >= 2 ? c.args[1] : "");
    std::vector<BYTE> stored = stored_options();
    // The length is asserted before any slot is read, since the slots are fixed offsets into these
    // 40 bytes.
    ASSERT_EQ(stored.size(), 40u);
    EXPECT_EQ(slot(stored, 20), c.ascii);
    EXPECT_EQ(slot(stored, 24), c.hex);
    EXPECT_EQ(slot(stored, 28), c.checksum);
    // The welcome box comes at start-up and again before the end.
    EXPECT_EQ(run.dialogs_shown, (std::vector<ULONG>{200, 200}));
  }
}

TEST_F(Startup, StoredTypeAndSpeedMarkTheMenuAtItsFirstUse) {
  store_hex_slow_record();
  bool resource_marks = false;
  ProgramRun run;
  run.act([&] {
       EXPECT_EQ(program().settings.compare_type, CompareType::hex);
       // Taken before the menu is opened, because opening it is what brings the marks in line with
       // the settings: the type is already hex here while the menu still marks text and regular
       // speed.
       resource_marks = checked(IDM_ASCII) && checked(IDM_REGULAR) && !checked(IDM_HEX);
       EXPECT_TRUE(pm::openMenu(menu(), IDM_TYPE));
       EXPECT_EQ(window().hwndMenu, menu());
       EXPECT_FALSE(checked(IDM_ASCII));
       EXPECT_TRUE(checked(IDM_HEX));
       EXPECT_FALSE(checked(IDM_CHECKSUM));
       EXPECT_FALSE(checked(IDM_REGULAR));
       EXPECT_TRUE(checked(IDM_SLOW));
       EXPECT_TRUE(checked(IDM_ASCII_SHOWALL));
       EXPECT_FALSE(checked(IDM_IGNORE_LEADING));
     })
      .choose(IDM_EXIT);
  // No arguments are passed, as a third one could replace the stored type that this test relies
  // on.
  EXPECT_EQ(run.run({}), 0);
  EXPECT_TRUE(resource_marks) << "before the first use the menu shows the resource's marks";
  std::vector<BYTE> stored = stored_options();
  ASSERT_EQ(stored.size(), 40u);
  EXPECT_EQ(slot(stored, 36), slow_speed_ch);
}

// Each path fails in a different way, so the message must carry the reason that belongs to that
// path. The exit code is the message box's MBID_OK, not the 0 of a normal end.
TEST_F(Startup, AHelpLibraryThatCannotBeUsedEndsTheProgramWithItsPathAndWhyWithoutSavingAnything) {
  std::string fifo = folder.file("fifo.hlp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string loop = folder.file("loop.hlp");
  // A link that points to itself can never be resolved, which yields the "Too many levels of
  // symbolic links" error.
  std::filesystem::create_symlink(loop, loop);
  std::string overlong = folder.file("");
  while (overlong.size() <= PATH_MAX) overlong += std::string(200, 'd') + "/";
  // The loop above adds 201 characters a pass until the folder part alone exceeds PATH_MAX, so the
  // path is too long whatever the length of the test folder's name.
  overlong += "veldrift.hlp";
  std::string nowhere = folder.file("no-such-help.hlp");
  struct Case {
    std::string named;
    std::string why;
  } cases[] = {
      {nowhere, ": the help library cannot be read: No such file or directory"},
      {fifo, ": the help library is a named pipe, not a regular file"},
      {loop, ": the help library cannot be read: Too many levels of symbolic links"},
      {overlong, ": the help library cannot be read: File name too long"},
  };
  for (const Case& c : cases) {
    // Cut to 200 characters because the overlong path would flood the failure output.
    SCOPED_TRACE(c.named.substr(0, 200));
    pm::resetForTests();
    // Gives the run something it could spoil: the record says hex while the command line asks for
    // checksum, so a save on this way out would change the bytes compared with before.
    store_hex_slow_record();
    std::vector<BYTE> before = stored_options();
    ScopedEnv noHelp("VELDRIFT_HELP", &c.named);
    ProgramRun run;
    EXPECT_EQ(run.run({"old.txt", "new.txt", "c"}), static_cast<int>(MBID_OK));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Program Error\n" + c.named + c.why);
    EXPECT_EQ(boxes()[0].title, "HELP LOAD ERROR");
    EXPECT_EQ(boxes()[0].style, MB_OK | MB_ERROR);
    EXPECT_TRUE(run.dialogs_shown.empty()) << "no welcome box";
    EXPECT_EQ(stored_options(), before);
  }
}

// Checks both sides of the limit in one run: 260 characters is one too many, 259 still fits. The
// refusal concerns the one name only; the second name and the type are still taken.
TEST_F(Startup, OverlongCommandLineNameIsRefusedWholeAndTheUserIsTold) {
  std::string long_name(260, 'n');
  std::string fitting_name(259, 'f');
  // Starting from "unset" proves that the step ran, since the expected old field is itself empty.
  std::string old_field = "unset", new_field = "unset";
  ProgramRun run;
  run.act([&] {
       old_field = text_of(window().hwnd_oldef);
       new_field = text_of(window().hwnd_newef);
       // Empty rather than the first 259 characters: a shortened name could point to a different
       // file.
       EXPECT_STREQ(program().names.sz_OldFileName_EF, "");
       EXPECT_EQ(std::string(program().names.sz_NewFileName_EF), fitting_name);
       EXPECT_EQ(program().settings.compare_type, CompareType::hex);
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({long_name, fitting_name, "hex"}), 0);
  EXPECT_EQ(old_field, "");
  EXPECT_EQ(new_field, fitting_name);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Command Line Error");
  EXPECT_NE(boxes()[0].text.find("old file name"), std::string::npos);
  EXPECT_NE(boxes()[0].text.find("259"), std::string::npos);
  EXPECT_EQ(boxes()[0].owner, run.main_frame);
}

TEST_F(Startup, ClosingTheWindowShowsTheWelcomeBoxThenEndsAndSaves) {
  ProgramRun run;
  // Ignore Leading is switched on first so that the saved record has a 1 at offset 0 to show for
  // it. The close is posted, not sent, so this step returns before the window handles it.
  run.choose(IDM_IGNORE_LEADING).act([] { WinPostMsg(window().hwndmain, WM_CLOSE, 0, 0); });
  EXPECT_EQ(run.run({}), 0);
  EXPECT_EQ(run.dialogs_shown, (std::vector<ULONG>{200, 200}));
  std::vector<BYTE> stored = stored_options();
  ASSERT_EQ(stored.size(), 40u);
  EXPECT_EQ(slot(stored, 0), 1u);
}

// With room to spare the group boxes sit at cy - 45 and cy - 90, the entry fields at cy - 40 and
// cy - 85, and the result area is cy - 111 high: 355, 310, 360, 315 and 289 for 400.
TEST_F(Startup, LayoutFollowsTheClientSize) {
  struct Case {
    LONG cx, cy;
    Placed oldgb, oldef, newgb, newef, view;
  };
  // The heights straddle the points where a value would turn negative and is held at 0: at 90 the
  // new group box is just at 0, at 89 it would be -1, at 84 the new field, at 44 the old group
  // box, at 39 the old field.
  const std::vector<Case> cases = {
      {640, 400, {1, 355, 639, 45}, {6, 360, 628, 22}, {1, 310, 639, 45}, {6, 315, 628, 22}, {1, 22, 635, 289}},
      {640, 90, {1, 45, 639, 45}, {6, 50, 628, 22}, {1, 0, 639, 45}, {6, 5, 628, 22}, {1, 22, 635, 0}},
      {640, 89, {1, 44, 639, 45}, {6, 49, 628, 22}, {1, 0, 639, 45}, {6, 4, 628, 22}, {1, 22, 635, 0}},
      {640, 84, {1, 39, 639, 45}, {6, 44, 628, 22}, {1, 0, 639, 45}, {6, 0, 628, 22}, {1, 22, 635, 0}},
      {640, 44, {1, 0, 639, 45}, {6, 4, 628, 22}, {1, 0, 639, 45}, {6, 0, 628, 22}, {1, 22, 635, 0}},
      {640, 39, {1, 0, 639, 45}, {6, 0, 628, 22}, {1, 0, 639, 45}, {6, 0, 628, 22}, {1, 22, 635, 0}},
      // Narrower than the margins: a negative width shows as 0.
      {10, 400, {1, 355, 9, 45}, {6, 360, 0, 22}, {1, 310, 9, 45}, {6, 315, 0, 22}, {1, 22, 5, 289}},
  };
  ProgramRun run;
  // Each closure copies its case, because the steps are played in run.run, after this loop
  // variable is gone.
  for (const Case& c : cases)
    run.act([c] {
      // The trace is set inside the step; one set in the loop would have ended before the checks
      // run.
      SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
      WinSetWindowPos(window().hwndmain, HWND_TOP, 0, 0, c.cx, c.cy, SWP_SIZE | SWP_MOVE);
      EXPECT_EQ(window().cxClient, c.cx);
      EXPECT_EQ(window().cyClient, c.cy);
      expect_at(window().hwnd_oldgb, c.oldgb, "old group box");
      expect_at(window().hwnd_oldef, c.oldef, "old entry field");
      expect_at(window().hwnd_newgb, c.newgb, "new group box");
      expect_at(window().hwnd_newef, c.newef, "new entry field");
      expect_at(window().hwnd_lb, c.view, "list box");
      // The status bar keeps its place and height at every size and ends at 21, just below the
      // result area that begins at 22; only its width follows the window, 635 for 640 and 5 for
      // 10.
      expect_at(window().hwnd_status, {1, 1, c.cx - 5, 20}, "status bar");
    });
  run.choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(Startup, WithoutTextOrHexTheListBoxTakesTheResultAreaFromTheFirstSize) {
  struct Case {
    const char* what;
    BYTE checksum;
    bool container_shown;
  };
  // A record without any type is read as text, whose view switch shows both views.
  for (const Case& c : {Case{"checksum", 1, true}, Case{"no type at all", 0, true}}) {
    SCOPED_TRACE(c.what);
    pm::resetForTests();
    BYTE record[40] = {};
    // The text and hex slots stay 0 in both cases, so the checksum byte alone separates a checksum
    // record from one without any type.
    record[28] = c.checksum;
    record[34] = 10;
    record[36] = 2;
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", record, sizeof record));
    ProgramRun run;
    run.act([&] {
         EXPECT_EQ(WinIsWindowVisible(window().hwnd_container) != 0, c.container_shown);
         WinSetWindowPos(window().hwndmain, HWND_TOP, 0, 0, 640, 400, SWP_SIZE | SWP_MOVE);
         expect_at(window().hwnd_lb, {1, 22, 635, 289}, "list box");
         // Being visible does not give the container room: it is 1 wide while the list box has the
         // full 635.
         EXPECT_EQ(position(window().hwnd_container).cx, c.container_shown ? 1 : 0);
       })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({}), 0);
  }
}

// One run walks through checksum, hex and text, so each step starts from the layout the previous
// one left behind.
TEST_F(Startup, TypeRadioGroupMovesTheMarkAndTheResultArea) {
  ProgramRun run;
  run.act([] { WinSetWindowPos(window().hwndmain, HWND_TOP, 0, 0, 640, 400, SWP_SIZE | SWP_MOVE); })
      .choose(IDM_CHECKSUM)
      .act([] {
        EXPECT_EQ(program().settings.compare_type, CompareType::checksum);
        EXPECT_TRUE(checked(IDM_CHECKSUM));
        EXPECT_FALSE(checked(IDM_ASCII));
        EXPECT_FALSE(checked(IDM_HEX));
        // The result area is the list box's at once, as after a size change:
        // the window is never left with an empty area.
        expect_at(window().hwnd_lb, {1, 22, 635, 289}, "list box after checksum");
        EXPECT_TRUE(WinIsWindowVisible(window().hwnd_lb));
        // One unit more in height must give one more to the list box, 401 - 111 = 290, which shows
        // that the layout is worked out again and not merely kept.
        WinSetWindowPos(window().hwndmain, HWND_TOP, 0, 0, 640, 401, SWP_SIZE | SWP_MOVE);
        expect_at(window().hwnd_lb, {1, 22, 635, 290}, "list box after a size change");
      })
      .choose(IDM_HEX)
      .act([] {
        EXPECT_EQ(program().settings.compare_type, CompareType::hex);
        EXPECT_TRUE(checked(IDM_HEX));
        EXPECT_FALSE(checked(IDM_ASCII));
        EXPECT_FALSE(checked(IDM_CHECKSUM));
        // Under hex the list box is shrunk to a 1 by 1 spot, leaving the result area to the other
        // view.
        expect_at(window().hwnd_lb, {1, 1, 1, 1}, "list box under hex");
      })
      .choose(IDM_ASCII)
      .act([] {
        EXPECT_EQ(program().settings.compare_type, CompareType::text);
        EXPECT_TRUE(checked(IDM_ASCII));
        EXPECT_FALSE(checked(IDM_HEX));
        expect_at(window().hwnd_lb, {1, 22, 635, 290}, "list box back under text");
        // Choosing the type in force touches nothing, not even a mark gone astray.
        mark_item(window(), IDM_ASCII, 0);
        // An odd size that no layout gives. If choosing text again did any work, the list box
        // would return to 635 by 290 and the mark would come back.
        WinSetWindowPos(window().hwnd_lb, HWND_TOP, 1, 1, 7, 7, SWP_SIZE | SWP_MOVE);
      })
      .choose(IDM_ASCII)
      .act([] {
        EXPECT_FALSE(checked(IDM_ASCII));
        expect_at(window().hwnd_lb, {1, 1, 7, 7}, "list box untouched");
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(Startup, EachToggleFlipsFlagAndMarkTogetherAndTwiceRestores) {
  struct Toggle {
    USHORT id;
    // A pointer to member ties each menu item to its field in Settings, so one loop can check flag
    // and mark for all the toggles.
    ULONG Settings::*flag;
  };
  const std::vector<Toggle> toggles = {{IDM_ASCII_SHOWALL, &Settings::asciishowalldata},
                                       {IDM_IGNORE_LEADING, &Settings::ignore_leading},
                                       {IDM_IGNORE_TRAILING, &Settings::ignore_trailing},
                                       {IDM_IGNORE_BLANKLINES, &Settings::ignore_blanklines},
                                       {IDM_FEWEST_CHANGES, &Settings::fewest_changes},
                                       {IDM_HEX_SHOWALL, &Settings::hexshowalldata},
                                       {IDM_COMPARE_AT_START, &Settings::compare_at_start}};
  ProgramRun run;
  for (const Toggle& t : toggles) {
    // The first choice must give 1 and the second 0, so every flag has to start at 0; a changed
    // default breaks this test.
    run.choose(t.id).act([t] {
      EXPECT_EQ(program().settings.*t.flag, 1u) << t.id;
      EXPECT_TRUE(checked(t.id)) << t.id;
    });
    run.choose(t.id).act([t] {
      EXPECT_EQ(program().settings.*t.flag, 0u) << t.id;
      EXPECT_FALSE(checked(t.id)) << t.id;
    });
  }
  run.choose(IDM_SLOW)
      .act([] {
        EXPECT_EQ(program().settings.speed_ch, slow_speed_ch);
        EXPECT_TRUE(checked(IDM_SLOW));
        EXPECT_FALSE(checked(IDM_REGULAR));
      })
      .choose(IDM_REGULAR)
      .act([] {
        EXPECT_EQ(program().settings.speed_ch, regular_speed_ch);
        EXPECT_FALSE(checked(IDM_SLOW));
        EXPECT_TRUE(checked(IDM_REGULAR));
      })
      .choose(IDM_IGNORE_TRAILING)
      .choose(IDM_EXIT);
  // Ignore Trailing was flipped twice in the loop and once more before the exit, so its slot at 4
  // holds 1, while Ignore Leading at 0 was flipped only twice and holds 0.
  EXPECT_EQ(run.run({}), 0);
  std::vector<BYTE> stored = stored_options();
  ASSERT_EQ(stored.size(), 40u);
  EXPECT_EQ(slot(stored, 4), 1u);
  EXPECT_EQ(slot(stored, 0), 0u);
}

// Compare at Start: with both names on the command line the comparison starts
// once the welcome box is closed, and the result view takes the keyboard; it
// waits for File > Compare (or F5) with one name only or the item cleared.
TEST_F(Startup, BothNamesOnTheCommandLineCompareAtStartUnlessTheItemIsCleared) {
  // The files differ in their second line alone, b against B, and one comparison of them lists two
  // rows.
  const std::string old_file = folder.write("old.txt", "a\nb\n"), new_file = folder.write("new.txt", "a\nB\n");
  struct Case {
    const char* what;
    bool on;
    std::vector<std::string> args;
    bool runs;
  };
  const std::vector<Case> cases = {{"both names", true, {old_file, new_file}, true},
                                   {"the item cleared", false, {old_file, new_file}, false},
                                   {"one name", true, {old_file}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This flag is stored under its own key, apart from the 40-byte OPTIONS record, as a four-byte
    // number with the low byte first.
    BYTE flag[4] = {static_cast<BYTE>(c.on ? 1 : 0), 0, 0, 0};
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "COMPARE_AT_START", flag, sizeof flag));
    std::vector<std::string> rows;
    ProgramRun run;
    run.wait_for_run_end()
        .act([&] {
          // Kept from before F5, as the base for the later count: 2 rows if the comparison ran at
          // the start, 0 if not.
          rows = list_items();
          EXPECT_EQ(program().settings.compare_at_start, c.on ? 1u : 0u);
          if (c.runs) {
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), window().hwnd_lb) << "the results take the keyboard";
          }
          EXPECT_TRUE(pm::pressKey(window().hwndmain, AF_VIRTUALKEY, VK_F5)) << "F5 compares";
        })
        .wait_for_run_end()
        .act([&] {
          if (c.args.size() == 2) {
            // F5 adds its two rows to those already listed, so the count goes from 2 to 4, or from
            // 0 to 2 when the item was cleared.
            EXPECT_EQ(list_items().size(), rows.size() + 2) << "F5 compared once more";
          }
        })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run(c.args), 0);
    EXPECT_EQ(rows.size(), c.runs ? 2u : 0u);
    // Renews the fixture between cases so that no setting or result carries over. SetUp comes last
    // because the test framework calls TearDown once more when the test ends.
    TearDown();
    SetUp();
  }
}

// A longer name is refused (program_typed_names_test.cpp).
TEST_F(Startup, TypedNameReachesTheBufferWhenItsFieldLosesTheFocus) {
  ProgramRun run;
  run.act([] {
       // The focus has to be in the old field first, as it is the later move to the new field that
       // copies the typed text into the buffer. Setting the text alone does not.
       WinSetFocus(HWND_DESKTOP, window().hwnd_oldef);
       WinSetWindowText(window().hwnd_oldef, std::string(259, 'o').c_str());
       WinSetFocus(HWND_DESKTOP, window().hwnd_newef);
       WinSetWindowText(window().hwnd_newef, "typed-new");
     })
      .act([] {
        EXPECT_EQ(std::string(program().names.sz_OldFileName_EF), std::string(259, 'o'));
        EXPECT_STREQ(program().names.sz_NewFileName_EF, "") << "the new field has not lost the focus yet";
        // Moving the focus to the main window makes the new field lose it, and the buffer must be
        // filled by the time the call returns, as the next line reads it.
        WinSetFocus(HWND_DESKTOP, window().hwndmain);
        EXPECT_STREQ(program().names.sz_NewFileName_EF, "typed-new");
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

}  // namespace
}  // namespace program_test
