// The View menu of the whole program: its items, keys and help panels, moving
// between differences (also while a run goes on), Go to Offset, Find and Copy.
#include "program_harness.h"

#include "pm/container.h"
#include "shell/navigation.h"
#include "shell/welcome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>

namespace program_test {
namespace {

// Drives the whole program through queued steps: act, choose, choose_now and on_dialog only line
// work up, and run.run carries it out and returns the exit code. Lambdas therefore capture by
// reference and fill vectors that the test checks after run has returned. A key press posts its
// command, so its effect is looked at in the following step, not in the one that pressed. The
// helpers below read the cursor and selection from the view in use, and alarms, clipboard text and
// message boxes come from the headless driver's records.
class View : public ProgramTest {
 protected:
  // Hands out the driver's own vector, not a copy, so a test can clear it halfway and count the
  // sounds of each half separately.
  static std::vector<ULONG>& alarms() { return pm::headless::driver().alarms; }
  static std::string clipboard() { return pm::headless::driver().clipboardText(); }
};

HWND frame() { return window().hwndmain; }
// Decided anew at each call: after a step has chosen hex, the same helper addresses the container,
// and for every other compare type the list box.
HWND active_view() { return (program().settings.compare_type == CompareType::hex) ? window().hwnd_container : window().hwnd_lb; }

// The message has to suit the window, CM_ for the container and LM_ for the list box, so both are
// picked by the same setting. With no cursor row the answer is ROW_NONE, which tests compare
// directly.
size_t cursor() {
  const bool hex = (program().settings.compare_type == CompareType::hex);
  return static_cast<size_t>(WinSendMsg(active_view(), hex ? CM_QUERYCURSOR : LM_QUERYCURSOR, 0, 0));
}

// Lists the selected rows in ascending order; the result is empty when nothing is selected.
std::vector<size_t> selected() {
  const ULONG query = (program().settings.compare_type == CompareType::hex) ? CM_QUERYSELECTION : LM_QUERYSELECTION;
  std::vector<size_t> rows;
  // ROW_NONE asks for the first selected row, and each row found is handed back to get the one
  // after it. With rows 0 and 2 selected the answers are 0, 2 and then ROW_NONE, which ends the
  // loop.
  for (auto row = static_cast<size_t>(WinSendMsg(active_view(), query, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(active_view(), query, static_cast<MPARAM>(row), 0)))
    rows.push_back(row);
  return rows;
}

// Makes exactly these rows the selection; an empty list leaves nothing selected and no cursor row.
void select_rows(std::initializer_list<size_t> rows) {
  const ULONG select = (program().settings.compare_type == CompareType::hex) ? CM_SELECTROW : LM_SELECTITEM;
  // ROW_NONE with FALSE deselects everything. It has to come first, because the loop below adds
  // rows to whatever is already selected.
  WinSendMsg(active_view(), select, static_cast<MPARAM>(ROW_NONE), FALSE);
  for (size_t row : rows) WinSendMsg(active_view(), select, static_cast<MPARAM>(row), TRUE);
}

// Presses a key and lets the command it posts be handled before the next step.
void press(USHORT fs, USHORT key) { EXPECT_TRUE(pm::pressKey(frame(), fs, key)) << "key " << fs << "/" << key; }
// Takes no arguments so that it can be handed to act as a step by itself, with the cursor read in
// the next one.
void next() { press(AF_VIRTUALKEY, VK_F8); }
void previous() { press(AF_VIRTUALKEY | AF_SHIFT, VK_F8); }

// An image of text, as loading makes it, for reports put into the store by hand.
std::shared_ptr<const engine::Image> image_of(const std::string& text) {
  auto image = std::make_shared<engine::Image>();
  // Two bytes more than the text, for the line feed and the zero written behind it; length counts
  // neither. The text "x" takes three bytes and has length 1. Sizes come from text.size(), so zero
  // bytes inside the text are kept.
  image->bytes.reset(static_cast<char*>(std::malloc(text.size() + 2)));
  std::memcpy(image->start(), text.data(), text.size());
  image->start()[text.size()] = '\n';
  image->start()[text.size() + 1] = '\0';
  image->length = text.size();
  return image;
}

// A report with no line text of its own: offset stays at the start of the image, and a test that
// needs another line sets it afterwards.
engine::TextReport report(engine::ReportKind kind, std::uint32_t old_line, std::uint32_t new_line) {
  engine::TextReport r{};
  r.kind = static_cast<std::uint64_t>(kind);
  r.old_line = old_line;
  r.new_line = new_line;
  return r;
}

// The row number counts rows of 16 bytes, so row 2 covers offsets 0x20 to 0x2F. One changed byte
// on the new side is enough to make the row differ.
engine::HexRow hex_row(std::uint64_t row, bool differs) {
  engine::HexRow r;
  r.row = row;
  r.old_count = r.new_count = 16;
  if (differs) r.new_bytes[0] = 1;
  return r;
}

// ------------------------------------------------------------------ menu, keys, help

TEST_F(View, TheViewMenuStandsBeforeHelpWithItsKeysAndHelpPanels) {
  struct Item {
    USHORT id;
    const char* text;
    USHORT fs, key;
    int panel;
  };
  // The letters are given in mixed case on purpose: 'g' and 'F' must both work, and other tests
  // press 'G' and 'f'.
  const std::vector<Item> items = {
      {IDM_NEXT_DIFFERENCE, "~Next Difference", AF_VIRTUALKEY, VK_F8, 921},
      {IDM_PREVIOUS_DIFFERENCE, "~Previous Difference", AF_VIRTUALKEY | AF_SHIFT, VK_F8, 922},
      {IDM_GOTO_OFFSET, "~Go to Offset...", AF_CHAR | AF_CONTROL, 'g', 923},
      {IDM_FIND, "~Find...", AF_CHAR | AF_CONTROL, 'F', 924},
      {IDM_FIND_AGAIN, "Find ~Again", AF_VIRTUALKEY, VK_F3, 925},
      {IDM_COPY, "~Copy", AF_CHAR | AF_CONTROL, 'C', 926},
  };
  ProgramRun run;
  // Hex is chosen first because Go to Offset is disabled for the other types, and the key of a
  // disabled item is not taken.
  run.choose_now(IDM_HEX).act([&] {
    auto* bar = pm::window(menu())->as<pm::MenuData>();
    std::vector<USHORT> top;
    for (const pm::MenuItem& item : bar->items) top.push_back(item.id);
    EXPECT_EQ(top, (std::vector<USHORT>{IDM_FILE, IDM_EDIT, IDM_TYPE, IDM_OPTIONS, IDM_VIEW, IDM_HELP}));
    auto& helpShown = pm::headless::driver().helpShown;
    for (const Item& item : items) {
      SCOPED_TRACE(item.text);
      char text[64];
      WinSendMsg(menu(), MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, sizeof text), MPFROMP(text));
      EXPECT_STREQ(text, item.text);
      // The key posts the item's command, as an accelerator's.
      ASSERT_TRUE(pm::pressKey(frame(), item.fs, item.key));
      QMSG m;
      // The command is taken off the queue and not carried out. Left there, it would move the
      // cursor or open a dialog in the midst of the loop.
      ASSERT_TRUE(WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE));
      EXPECT_EQ(m.msg, WM_COMMAND);
      EXPECT_EQ(SHORT1FROMMP(m.mp1), item.id);
      EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_ACCELERATOR);
      // Emptied for each item, so that the single entry expected below is the panel of this item.
      helpShown.clear();
      EXPECT_TRUE(pm::requestHelpOnMenuItem(menu(), item.id));
      ASSERT_EQ(helpShown.size(), 1u);
      EXPECT_EQ(helpShown[0].panel, item.panel);
      EXPECT_FALSE(helpShown[0].text.empty());
    }
    EXPECT_FALSE(pm::pressKey(frame(), AF_VIRTUALKEY, VK_F8 + 1)) << "a key without an entry does nothing";
  });
  run.choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

TEST_F(View, GoToOffsetIsForHexOnlyAndNoKeyActsWhileADialogIsUp) {
  ProgramRun run;
  run.act([] {
       // Before the menu was first opened the item is still as the resource
       // has it: the command itself refuses, with a warning sound.
       press(AF_CHAR | AF_CONTROL, 'G');
     })
      .act([] {
        // The sound comes from the command posted in the step before: the key was still taken
        // then, and it was the command that refused.
        EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING});
        // Opening the menu brings the item's state up to date. From here on the key itself is
        // turned down, where before it was taken and its command sounded the alarm.
        EXPECT_TRUE(pm::openMenu(menu(), IDM_VIEW));
        EXPECT_FALSE(item_enabled(IDM_GOTO_OFFSET));
        EXPECT_FALSE(pm::pressKey(frame(), AF_CHAR | AF_CONTROL, 'G'));
      })
      .choose_now(IDM_HEX)
      .act([] { EXPECT_TRUE(item_enabled(IDM_GOTO_OFFSET)); })
      .choose_now(IDM_CHECKSUM)
      .act([] { EXPECT_FALSE(item_enabled(IDM_GOTO_OFFSET)); })
      .on_dialog(IDD_WELCOME, [](HWND dlg) {
        EXPECT_FALSE(pm::pressKey(frame(), AF_VIRTUALKEY, VK_F8)) << "the main window takes no keys now";
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(208), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      })
      .choose(IDM_ABOUT)
      .act([] { EXPECT_TRUE(pm::headless::driver().messageBoxes.empty()); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}

// ------------------------------------------------------------------ differences

// Old and new text whose reports, without and with show-all, are:
//   0000/0000 a          (show-all only)
//   Ins(#0001) B         first difference: a change of two lines for one
//   Del(#0001) b
//   Del(#0002) c
//   0003/0002 d          (show-all only)
//   Ins(#0003) e         second difference
//   0004/0004 f          (show-all only)
//   Del(#0005) g         third difference: only the line numbers part it
//   0006/0005 h          (show-all only) ...
const char* const kOld = "a\nb\nc\nd\nf\ng\nh\n";
const char* const kNew = "a\nB\nd\ne\nf\nh\n";

// Presses F8 once more than there are differences, then walks back the same way. With differences
// only, the starts are rows 0, 3 and 4; with show-all, the matched rows between them push these to
// 1, 5 and 7. Both passes must reach the same three lines.
TEST_F(View, NextAndPreviousDifferenceGoToTheFirstRowOfEachDifferenceAndStopAtBothEnds) {
  const std::string old_file = folder.write("old.txt", kOld), new_file = folder.write("new.txt", kNew);
  for (bool show_all : {false, true}) {
    SCOPED_TRACE(show_all ? "show all" : "differences only");
    std::vector<size_t> starts;
    std::vector<std::string> rows;
    ProgramRun run;
    if (show_all) run.choose_now(IDM_ASCII_SHOWALL);
    run.choose_now(IDM_COMPARE).wait_for_run_end().act([&] { rows = list_items(); });
    // Four presses for three differences: the fourth finds nothing, leaves the cursor on the third
    // and sounds the one alarm checked next.
    for (int i = 0; i < 4; ++i) run.act(next).act([&] { starts.push_back(cursor()); });
    run.act([] {
      EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING}) << "past the last difference";
      // Cleared so that the way back is counted alone; otherwise the alarm from the end of the
      // list would be found again there.
      alarms().clear();
    });
    std::vector<size_t> back;
    // The cursor stands on the third difference, so the presses reach the second, then the first,
    // and the last one is refused.
    for (int i = 0; i < 3; ++i) run.act(previous).act([&] { back.push_back(cursor()); });
    run.act([] { EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING}) << "before the first difference"; })
        .act([&] { EXPECT_EQ(selected(), std::vector<size_t>{back.back()}) << "one row selected"; })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, new_file}), 0);
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> first_rows = {"Ins(#0001) B ", "Ins(#0003) e ", "Del(#0005) g "};
    std::vector<std::string> reached;
    // A cursor outside the list, such as ROW_NONE, becomes "none" and fails the comparison below
    // instead of indexing past the end of rows.
    for (size_t row : starts) reached.push_back(row < rows.size() ? rows[row] : "none");
    EXPECT_EQ(reached, (std::vector<std::string>{first_rows[0], first_rows[1], first_rows[2], first_rows[2]}));
    EXPECT_EQ(back, (std::vector<size_t>{starts[1], starts[0], starts[0]}));
    // gtest sets the fixture up once for the whole test, so the second pass gets its fresh program
    // here. SetUp also follows the last pass, which leaves the fixture ready for gtest's own
    // TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(View, NextDifferenceFindsRowsThatArriveWhileTheRunGoesOnInBothTypes) {
  // A pipe nobody writes to keeps the run going; the rows arrive by hand, as
  // the worker would hand them over.
  const std::string old_file = folder.write("old.txt", "x\n");
  const std::string fifo = folder.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The order matters: show is given the size after the append, so it takes in the new rows, and
  // the list box hears of them last, when they can already be read.
  auto arrive_text = [](std::vector<engine::TextReport> reports) {
    auto& text = program().results.text;
    text.append(reports.data(), reports.size());
    text.show(text.size());
    WinSendMsg(window().hwnd_lb, LM_ROWSCHANGED, 0, 0);
  };
  // The same three steps for the hex store, with the message going to the container.
  auto arrive_hex = [](std::vector<engine::HexRow> rows) {
    auto& hex = program().results.hex;
    hex.append(rows.data(), rows.size());
    hex.show(hex.size());
    WinSendMsg(window().hwnd_container, CM_ROWSCHANGED, 0, 0);
  };
  using engine::ReportKind;
  std::vector<size_t> text_stops, hex_stops;
  ProgramRun run;
  // Since the pipe never delivers an end, the run cannot finish by itself; IDM_STOP near the end
  // of the steps is what lets wait_for_run_end return.
  run.choose_now(IDM_COMPARE)
      .act([&] {
        ASSERT_TRUE(item_enabled(IDM_STOP)) << "the run goes on";
        // Gives the text store its images before any report is appended. The reports made by hand
        // all point at the start of "x"; only their kinds and line numbers matter here.
        program().results.text.begin_run(image_of("x"), image_of("x"));
        // Two deletions in a row with the new line standing still are one change. The first F8
        // stops at row 0, and the second has nowhere to go.
        arrive_text({report(ReportKind::deleted, 0, 0), report(ReportKind::deleted, 1, 0)});
      })
      .act(next)
      .act([&] { text_stops.push_back(cursor()); })
      .act(next)
      .act([&] {
        text_stops.push_back(cursor());
        EXPECT_EQ(alarms().size(), 1u) << "no further difference yet";
        // The next change: lines matched between moved both files on.
        arrive_text({report(ReportKind::inserted, 4, 5), report(ReportKind::inserted, 4, 6)});
      })
      .act(next)
      .act([&] { text_stops.push_back(cursor()); })
      .act(previous)
      .act([&] { text_stops.push_back(cursor()); })
      .choose_now(IDM_HEX)
      .act([&] { arrive_hex({hex_row(0, true), hex_row(1, true), hex_row(2, false), hex_row(3, true)}); })
      .act(next)
      .act([&] { hex_stops.push_back(cursor()); })
      .act(next)
      .act([&] { hex_stops.push_back(cursor()); })
      .act(next)
      .act([&] {
        hex_stops.push_back(cursor());
        // The alarms are not cleared in this test: one came from the text list and this second one
        // from the hex rows.
        EXPECT_EQ(alarms().size(), 2u);
        arrive_hex({hex_row(4, true), hex_row(9, true)});  // row 4 goes on from row 3; row 9 starts anew
      })
      .act(next)
      .act([&] { hex_stops.push_back(cursor()); })
      .act(previous)
      .act(previous)
      .act([&] { hex_stops.push_back(cursor()); })
      .act([] { ASSERT_TRUE(item_enabled(IDM_STOP)) << "still the same run"; })
      .choose_now(IDM_STOP)
      .wait_for_run_end()
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, fifo}), 0);
  // Row 0, refused and still 0, then row 2 once the insertions have arrived, and back to 0.
  EXPECT_EQ(text_stops, (std::vector<size_t>{0, 0, 2, 0}));
  // These are positions in the store, not row numbers: the row numbered 9 is at position 5. Two
  // steps back from there lead over 3, the start of the difference made of rows 3 and 4, to 0.
  EXPECT_EQ(hex_stops, (std::vector<size_t>{0, 3, 3, 5, 0}));
}

// ------------------------------------------------------------------ go to offset

TEST_F(View, GoToOffsetSelectsTheRowHoldingTheOffsetOrTheNearestAfterAndRefusesWhatIsNoOffset) {
  // 80 bytes; rows 1 (0x10) and 3 (0x30) differ; the last row (0x40) is always reported.
  std::string old_bytes(80, 'a'), new_bytes = old_bytes;
  // Offset 0x14 lies in the row at 0x10, and 0x3F is the last byte of the row at 0x30. The
  // reported rows are thus position 0 for 0x10, 1 for 0x30 and 2 for 0x40.
  new_bytes[0x14] = 'b';
  new_bytes[0x3F] = 'b';
  const std::string old_file = folder.write("old.bin", old_bytes), new_file = folder.write("new.bin", new_bytes);
  struct Case {
    const char* typed;
    size_t row;  // ROW_NONE: none, and a message says so
  };
  // "1f" falls inside the row at 0x10. The row at 0x20 is equal and not reported, so " 0x20 " goes
  // on to 0x30, position 1; it also shows that a prefix and blanks around the digits are accepted.
  // The sixteen digits of the last case are a valid offset, but one beyond the file.
  const std::vector<Case> cases = {
      {"10", 0}, {"1f", 0}, {" 0x20 ", 1}, {"3F", 1}, {"40", 2}, {"FFFFFFFFFFFFFFFF", ROW_NONE}};
  std::string typed;
  std::vector<size_t> reached;
  ProgramRun run;
  // Registered once and used for every case: typed is read when the dialog opens, so it holds what
  // the step before put there.
  run.on_dialog(IDD_GOTO_OFFSET, [&](HWND dlg) {
    WinSetWindowText(WinWindowFromID(dlg, IDC_OFFSET_ENTRY), typed.c_str());
    // Posted, so the dialog acts on the button after this handler has returned.
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OFFSET_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  run.choose_now(IDM_HEX).choose_now(IDM_COMPARE).wait_for_run_end();
  // The element has to be taken by reference: the steps run long after this loop is over, when a
  // copy made for one pass would be gone.
  for (const Case& c : cases)
    run.act([&] {
         typed = c.typed;
         // Without this, a refused offset would leave the cursor of the case before: the last case
         // would report row 2 instead of ROW_NONE.
         select_rows({});
         press(AF_CHAR | AF_CONTROL, 'G');
       })
        .act([&] { reached.push_back(cursor()); });
  run.choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  std::vector<size_t> expected;
  for (const Case& c : cases) expected.push_back(c.row);
  EXPECT_EQ(reached, expected);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "No reported row lies at or after offset FFFFFFFFFFFFFFFF.");
}

TEST_F(View, AnOffsetThatIsNotHexDigitsIsToldAndTheDialogStaysOpen) {
  // Each is refused for its own reason: letters that are no hex digits, a blank between digits, a
  // prefix with nothing behind it, seventeen digits where sixteen are the limit, and blanks alone,
  // which count as nothing typed and get a message of their own.
  std::vector<std::string> refused = {"xyz", "12 34", "0x", "12345678901234567", "  "};
  std::vector<std::string> texts;
  size_t attempt = 0;
  ProgramRun run;
  run.on_dialog(IDD_GOTO_OFFSET, [&](HWND dlg) {
    HWND entry = WinWindowFromID(dlg, IDC_OFFSET_ENTRY);
    for (const std::string& typed : refused) {
      WinSetWindowText(entry, typed.c_str());
      // Sent, not posted: the refusal is over when the call returns, so the dialog can be checked
      // and the next text tried at once.
      WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OFFSET_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      ++attempt;
      EXPECT_TRUE(WinIsWindowVisible(dlg)) << typed;
    }
    char kept[64];
    WinQueryWindowText(entry, sizeof kept, kept);
    EXPECT_LE(std::strlen(kept), kOffsetTextLimit) << "the field is bounded";
    // No text was accepted, so the dialog has to be cancelled for the run to get on to IDM_EXIT.
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  });
  run.choose_now(IDM_HEX).choose(IDM_GOTO_OFFSET).choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  // Shows that the dialog did come up and the handler went through the whole list.
  EXPECT_EQ(attempt, refused.size());
  ASSERT_EQ(boxes().size(), refused.size());
  EXPECT_EQ(boxes()[0].text, "\"xyz\" is not an offset. Type up to 16 hexadecimal digits (0-9, A-F), such as 1F0.");
  EXPECT_EQ(boxes()[0].style & MB_ERROR, MB_ERROR);
  EXPECT_EQ(boxes().back().text, "Type the offset to go to, in hexadecimal digits (0-9, A-F).");
}

// ------------------------------------------------------------------ find

TEST_F(View, FindSelectsTheNextRowWithTheTextInAnyCaseAndF3FindsAgainWrappingAround) {
  const std::string old_file = folder.write("old.txt", "one Apple\ntwo\nthree apple\nfour\n");
  const std::string new_file = folder.write("new.txt", "zero\n");
  std::string typed;
  std::vector<size_t> reached;
  std::vector<ULONG> dialogs;
  ProgramRun run;
  run.on_dialog(IDD_FIND, [&](HWND dlg) {
    dialogs.push_back(IDD_FIND);
    WinSetWindowText(WinWindowFromID(dlg, IDC_FIND_ENTRY), typed.c_str());
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_FIND_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  // A step of its own after each search, since the search runs from a posted command or a dialog
  // that the pressing step does not wait for.
  auto look = [&] { reached.push_back(cursor()); };
  run.choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        typed = "APPLE";
        press(AF_VIRTUALKEY, VK_F3);  // nothing looked for yet: the dialog
      })
      .act(look)
      .act([] { press(AF_VIRTUALKEY, VK_F3); })
      .act(look)
      .act([] { press(AF_VIRTUALKEY, VK_F3); })  // past the last row, from the top
      .act(look)
      .act([&] {
        typed = "del(#0003)";  // the row as shown, its number included
        press(AF_CHAR | AF_CONTROL, 'f');
      })
      .act(look)
      .act([&] {
        typed = "pear";
        press(AF_CHAR | AF_CONTROL, 'F');
      })
      .act(look)
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // The first F3, with nothing to repeat, and the two Ctrl+F presses; the other two F3 presses
  // search without asking.
  EXPECT_EQ(dialogs.size(), 3u);
  // Row 0 is the inserted "zero"; the deleted lines follow.
  EXPECT_EQ(reached, (std::vector<size_t>{1, 3, 1, 4, 4}));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "\"pear\" was not found in the results.");
}

TEST_F(View, FindInHexLooksAtTheBytesAsDigitPairsAndAnEmptyTextIsToldWithTheDialogOpen) {
  std::string old_bytes(48, 'a'), new_bytes = old_bytes;
  // Both bytes lie in the second row of 16, at 0x10. Row 0x00 is equal and not reported, which
  // makes this row position 0. 0x0D has no visible character, so a match has to come from the
  // digits.
  new_bytes[0x12] = '\x4A';
  new_bytes[0x13] = '\x0D';
  const std::string old_file = folder.write("old.bin", old_bytes), new_file = folder.write("new.bin", new_bytes);
  std::vector<std::string> typed = {"", "4a 0d"};
  // Starts as ROW_NONE, so a step that did not run cannot pass for row 0.
  size_t reached = ROW_NONE;
  ProgramRun run;
  run.on_dialog(IDD_FIND, [&](HWND dlg) {
    for (const std::string& text : typed) {
      WinSetWindowText(WinWindowFromID(dlg, IDC_FIND_ENTRY), text.c_str());
      // Sent, so that the empty text is refused while the handler is still running and the second
      // text goes into the same dialog. The second one is accepted and needs no cancel.
      WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_FIND_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
  });
  run.choose_now(IDM_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .choose(IDM_FIND)
      .act([&] { reached = cursor(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(reached, 0u) << "the row at 0x10";
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Type the text to find.");
}

// ------------------------------------------------------------------ copy

TEST_F(View, CopyPutsTheSelectedRowsOnTheClipboardAsShownOnePerLine) {
  const std::string old_file = folder.write("old.txt", "a\tb\nsame\nc\nd\n");
  const std::string new_file = folder.write("new.txt", "same\n");
  std::vector<std::string> rows;
  std::string copied_text, copied_hex, after_nothing;
  ProgramRun run;
  run.choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        rows = list_items();
        // Leaves out row 1, Del(#0002) c, to show that rows in between are not copied along.
        select_rows({0, 2});
        press(AF_CHAR | AF_CONTROL, 'C');
      })
      .act([&] {
        copied_text = clipboard();
        select_rows({});
        press(AF_CHAR | AF_CONTROL, 'C');
      })
      .act([&] { after_nothing = clipboard(); })
      .choose_now(IDM_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] {
        select_rows({0});
        press(AF_CHAR | AF_CONTROL, 'C');
      })
      .act([&] { copied_hex = clipboard(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  ASSERT_EQ(rows.size(), 3u);
  // The tab inside the line is kept as it is, and each row ends with the space shown behind its
  // line.
  EXPECT_EQ(copied_text, "Del(#0000) a\tb \nDel(#0003) d \n");
  EXPECT_EQ(after_nothing, copied_text) << "nothing selected: the clipboard keeps its text";
  // One sound in the whole run, from the copy with nothing selected; the two copies that worked
  // made none.
  EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING});
  // Each file's bytes as 16 pairs of digits, blank where the file has none, then its characters.
  EXPECT_EQ(copied_hex, "000000\t61 09 62 0A 73 61 6D 65 0A 63 0A 64 0A" + std::string(3 * 3, ' ') +
                            "\ta b same c d \t73 61 6D 65 0A" + std::string(11 * 3, ' ') + "\tsame \n");
}

// Hex rows are read from the files as they are shown: a file changed after
// the run shows no bytes, the status bar says so once the window is looked at
// again, and Print and Copy refuse rather than give other bytes than compared.
TEST_F(View, AFileChangedAfterAHexRunIsToldAndNeitherPrintedNorCopied) {
  const std::string old_file = folder.write("old.bin", std::string(40, 'a'));
  const std::string new_file = folder.write("new.bin", std::string(20, 'a') + std::string(20, 'b'));
  const std::string printer = folder.file("printer.txt");
  // Printing goes to this file, so its absence at the end shows that nothing was printed.
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  std::string before, after, status;
  ProgramRun run;
  run.choose_now(IDM_HEX)
      .choose_now(IDM_HEX_SHOWALL)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        auto* cnr = pm::window(window().hwnd_container)->as<pm::ContainerData>();
        // Column 4 holds the new file's characters. Row 1 covers bytes 16 to 31: four of the 20
        // 'a' are left, and twelve 'b' follow.
        before = cnr->source->rowText(1, 4);
        // Three bytes leave nothing of row 1 in the file. The same call is then repeated, to show
        // that the text is read anew and not kept from before.
        std::filesystem::resize_file(new_file, 3);
        after = cnr->source->rowText(1, 4);
        WinSendMsg(frame(), WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(frame()));
        status = text_of(window().hwnd_status);
        // Print and Copy are both handled inside this step, one after the other, which fixes the
        // order of the two boxes checked below.
        ProgramRun::handle_now(IDM_PRINT);
        select_rows({0});
        ProgramRun::handle_now(IDM_COPY);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(before, std::string(4, 'a') + std::string(12, 'b'));
  EXPECT_EQ(after, "");
  EXPECT_NE(status.find("Rows not shown: the new file changed after the comparison"), std::string::npos) << status;
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].text,
            "Nothing was printed: the new file changed after the comparison.\n"
            "Compare the files again to print their rows.");
  EXPECT_EQ(boxes()[1].text,
            "Nothing was copied: the new file changed after the comparison, so its rows cannot be read as they "
            "were. Compare the files again.");
  EXPECT_FALSE(std::filesystem::exists(printer));
}

// ------------------------------------------------------------------ the searches alone

// The first rows of the changes that TextChanges finds in reports handed over
// in runs (a run's reports given one vector each), among the first `rows`.
std::vector<size_t> change_starts(const std::vector<std::vector<engine::TextReport>>& runs, size_t rows = SIZE_MAX) {
  engine::TextResults text;
  for (const auto& reports : runs) {
    // No images are needed, because changes are told apart by kinds and line numbers alone.
    text.begin_run(nullptr, nullptr);
    text.append(reports.data(), reports.size());
    text.end_run(true);
  }
  ::run::TextChanges changes;
  // SIZE_MAX, the default, takes in the whole store; a smaller count leaves the later rows out, as
  // when they are not shown yet.
  changes.take_in(text, std::min(rows, text.size()));
  std::vector<size_t> starts;
  const ::run::ChangeRows found = changes.rows();
  for (size_t k = 0; k < found.count; ++k) starts.push_back(found.row(k));
  return starts;
}

TEST(ViewSearches, AChangeIsARunOfDeletionsAndInsertionsWithNoMatchedLineBetweenAndAHexDifferenceOfConsecutiveRows) {
  using engine::ReportKind;
  const auto del = [](std::uint32_t o, std::uint32_t n) { return report(ReportKind::deleted, o, n); };
  const auto ins = [](std::uint32_t o, std::uint32_t n) { return report(ReportKind::inserted, o, n); };
  const auto eq = [](std::uint32_t o, std::uint32_t n) { return report(ReportKind::equal, o, n); };
  struct Case {
    const char* what;
    std::vector<std::vector<engine::TextReport>> runs;
    std::vector<size_t> starts;
    size_t rows = SIZE_MAX;
  };
  // A matched line moves both line numbers on, so a change ends where both have moved further than
  // its own rows explain. After del(3, 2) the next lines are old 4 and new 2: ins(5, 3) is one
  // further in both and starts anew, while del(5, 2) has moved on in the old file alone and stays
  // in the change. In the last case the same two deletions would be one change if they came from a
  // single run.
  const std::vector<Case> cases = {
      {"deletions then insertions, one change; an equal row or a matched line parts two",
       {{eq(0, 0), del(1, 1), ins(2, 1), del(5, 4), eq(6, 4), ins(7, 5)}},
       {1, 3, 5}},
      {"insertions before the deletions they replace, one change",
       {{ins(4, 3), ins(4, 4), ins(4, 5), del(4, 6), del(5, 6)}},
       {0}},
      {"a blank line passed over inside a change does not part it", {{del(3, 2), del(5, 2), ins(6, 2)}}, {0}},
      {"a matched line between a deletion and an insertion parts them", {{del(3, 2), ins(5, 3)}}, {0, 1}},
      {"only the rows shown count", {{del(1, 1), eq(2, 1), ins(3, 2)}}, {0}, 2},
      {"each run starts a change of its own", {{del(1, 1)}, {del(2, 1)}}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(change_starts(c.runs, c.rows), c.starts) << c.what;

  // Changes across the blocks the store is read in, and the steps between them.
  std::vector<engine::TextReport> block(10000, eq(0, 0));
  for (std::uint32_t i = 0; i < block.size(); ++i) block[i].old_line = block[i].new_line = i;
  // The two deletions lie on either side of a multiple of 4096 and must still count as one change;
  // the insertion at 8192 is the first row after another multiple.
  block[4095] = del(4095, 4095);
  block[4096] = del(4096, 4095);
  block[8192] = ins(8192, 8192);
  EXPECT_EQ(change_starts({block}), (std::vector<size_t>{4095, 8192}));
  const std::vector<size_t> starts = {3, 7, 20};
  // The lambda refers to starts, which therefore has to outlive steps. The searches below answer
  // with an index into starts, not with a row: 1 means the change at row 7. ROW_NONE as the place
  // to start from means no cursor, which gives the first change going forward and the last going
  // back.
  const ::run::ChangeRows steps{starts.size(), [&](size_t k) { return starts[k]; }};
  EXPECT_EQ(::run::change_after(steps, ROW_NONE), 0u);
  EXPECT_EQ(::run::change_after(steps, 3), 1u);
  EXPECT_EQ(::run::change_after(steps, 5), 1u) << "from inside a change: the next one";
  EXPECT_EQ(::run::change_after(steps, 20), ROW_NONE);
  EXPECT_EQ(::run::change_before(steps, ROW_NONE), 2u);
  EXPECT_EQ(::run::change_before(steps, 7), 0u);
  EXPECT_EQ(::run::change_before(steps, 8), 1u) << "from inside a change: its own first row";
  EXPECT_EQ(::run::change_before(steps, 3), ROW_NONE);

  engine::HexResults hex;
  // Positions and row numbers part company at position 3, which holds row 7. The searches return
  // positions, and their last argument is how many rows they may look at.
  const std::vector<engine::HexRow> rows = {hex_row(0, false), hex_row(1, true), hex_row(2, true),
                                            hex_row(7, true),  hex_row(8, false), hex_row(9, true)};
  hex.append(rows.data(), rows.size());
  EXPECT_EQ(next_hex_difference(hex, ROW_NONE, 6), 1u);
  EXPECT_EQ(next_hex_difference(hex, 1, 6), 3u) << "offsets jump: a new difference";
  EXPECT_EQ(next_hex_difference(hex, 3, 6), 5u);
  // Goes to the start of the difference made of rows 1 and 2, not to position 2 just above.
  EXPECT_EQ(previous_hex_difference(hex, 3, 6), 1u);
  // 0x25 divided by 16 is row 2. 0x30 would be row 3, which is not in the store, so row 7 at
  // position 3 is taken; 0xA0 is row 10, beyond the last one.
  EXPECT_EQ(hex_row_at_offset(hex, 0x25, 6), 2u);
  EXPECT_EQ(hex_row_at_offset(hex, 0x30, 6), 3u) << "the nearest row after";
  EXPECT_EQ(hex_row_at_offset(hex, 0xA0, 6), ROW_NONE);
}

TEST(ViewSearches, FindMatchesTheRowAsShownAcrossItsNumberItsLineAndTheSpaceBehind) {
  using engine::ReportKind;
  engine::TextResults text;
  // Two split lines, as the comparison leaves its image: "one\r" and "two".
  const std::string lines("one\r\0two\0", 9);
  text.begin_run(image_of(lines), image_of(lines));
  std::vector<engine::TextReport> reports = {report(ReportKind::deleted, 0, 0), report(ReportKind::equal, 1, 0)};
  // "two" begins behind the three letters, the carriage return and the zero of the first line.
  reports[1].offset = 5;
  text.append(reports.data(), reports.size());
  struct Case {
    const char* text;
    // The search begins behind row after, or at the top for ROW_NONE. That is why "o" from row 1
    // finds row 0, although "two" in row 1 has the letter as well.
    size_t after, found;
  } cases[] = {
      {"L(#0000) ONE", ROW_NONE, 0},  // from the number into the line, any case
      {"one ", ROW_NONE, 0},          // the end mark is not shown; the space behind is
      {"0001/0000 two ", 0, 1},       // the whole row
      {"o", 1, 0},                    // past the last row, from the top
      {"one two", ROW_NONE, ROW_NONE},
      {"\r", ROW_NONE, ROW_NONE},
  };
  // "one two" is found nowhere, since a match may not run from one row into the next.
  for (const Case& c : cases) EXPECT_EQ(find_text_row(text, c.text, c.after, 2), c.found) << c.text;
}

}  // namespace
}  // namespace program_test
