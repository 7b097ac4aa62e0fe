// View > Side by Side in the whole program: the item, its key, check mark,
// help panel and setting; the panes' rows for real pairs under both
// matchings; the changed bytes of a changed pair; the View menu's commands,
// the overview and scrolling in the panes; rows arriving during a run and
// Refresh.
#include "program_harness.h"

#include "pm/controls.h"
#include "shell/program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace program_test {
namespace {

class ProgramSideBySide : public ProgramTest {
 protected:
  // Returned by reference so that a test can clear the alarms halfway and count afresh.
  static std::vector<ULONG>& alarms() { return pm::headless::driver().alarms; }
  static std::string clipboard() { return pm::headless::driver().clipboardText(); }
};

using Kind = pm::PairSource::Kind;
using Side = pm::PairSource::Side;

HWND frame() { return window().hwndmain; }
HWND panes() { return window().hwnd_sbs; }
// Refers to the program's live rows, so the tests read it inside steps and copy out what they
// check after the run.
const SideBySideSource& source() { return program().pair_rows; }

// A key is turned into a posted command, so its effect is not there when this returns. Tests press
// in one step and look in the next.
void press(USHORT fs, USHORT key) { EXPECT_TRUE(pm::pressKey(frame(), fs, key)) << "key " << fs << "/" << key; }

// One side of a row in short: "." for a band, else the kind's letter (p for a
// line passed over, = d i), the number and the text: "d2:b".
std::string side_text(const pm::PairSource::Cell& cell) {
  // There is no default case, so the compiler can warn when a kind is added. The "?" at the end is
  // for a value outside the enumeration.
  switch (cell.kind) {
    case Kind::band:
      return ".";
    case Kind::plain:
      return "p" + std::to_string(cell.number) + ":" + cell.text;
    case Kind::equal:
      return "=" + std::to_string(cell.number) + ":" + cell.text;
    case Kind::deleted:
      return "d" + std::to_string(cell.number) + ":" + cell.text;
    case Kind::inserted:
      return "i" + std::to_string(cell.number) + ":" + cell.text;
  }
  return "?";
}

// A changed pair reads "d2:b | i2:B", an added line ". | i2:x".
std::string row_text(size_t index) {
  const pm::PairSource::Row row = source().row(index);
  return side_text(row.cell(Side::old_file)) + " | " + side_text(row.cell(Side::new_file));
}

std::vector<std::string> pane_rows() {
  std::vector<std::string> rows;
  for (size_t i = 0; i < source().rowCount(); ++i) rows.push_back(row_text(i));
  return rows;
}

std::vector<size_t> selected() {
  std::vector<size_t> rows;
  // Asking with ROW_NONE gives the first selected row; asking with a row gives the next one after
  // it, until ROW_NONE comes back.
  for (auto row = static_cast<size_t>(WinSendMsg(panes(), LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(panes(), LM_QUERYSELECTION, static_cast<MPARAM>(row), 0)))
    rows.push_back(row);
  return rows;
}

void select_rows(std::initializer_list<size_t> rows) {
  // Clears the old selection first, so that exactly the given rows end up selected.
  WinSendMsg(panes(), LM_SELECTITEM, static_cast<MPARAM>(ROW_NONE), FALSE);
  for (size_t row : rows) WinSendMsg(panes(), LM_SELECTITEM, static_cast<MPARAM>(row), TRUE);
}

size_t cursor() { return static_cast<size_t>(WinSendMsg(panes(), LM_QUERYCURSOR, 0, 0)); }
std::string found_text() {
  pm::Window* w = pm::window(panes());
  // "?" stands for panes without their data. It is kept apart from the empty string, which means
  // that no text is marked.
  return w && w->as<pm::SideBySideData>() ? w->as<pm::SideBySideData>()->selection.found_text : "?";
}
size_t top_row() { return static_cast<size_t>(WinSendMsg(panes(), SBM_QUERYTOPROW, 0, 0)); }

std::string lines(size_t first, size_t count, const std::string& prefix = "line ") {
  std::string text;
  for (size_t i = first; i < first + count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// ------------------------------------------------------------------ item, key, help, setting

TEST_F(ProgramSideBySide, TheItemWithItsKeyCheckMarkAndHelpShowsThePanesInPlaceOfTheListAndIsKept) {
  std::vector<BYTE> kept;
  ProgramRun first;
  first.act([] {
        char text[64];
        WinSendMsg(menu(), MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_SIDE_BY_SIDE, sizeof text), MPFROMP(text));
        // The tilde is part of the item's text and marks the letter S as its mnemonic.
        EXPECT_STREQ(text, "~Side by Side");
        EXPECT_FALSE(program().settings.side_by_side) << "off by default";
        EXPECT_TRUE(WinIsWindowVisible(window().hwnd_lb));
        EXPECT_FALSE(WinIsWindowVisible(panes()));
        auto& helpShown = pm::headless::driver().helpShown;
        // Cleared before each request, so that the one entry expected is the one just asked for.
        helpShown.clear();
        EXPECT_TRUE(pm::requestHelpOnMenuItem(menu(), IDM_SIDE_BY_SIDE));
        ASSERT_EQ(helpShown.size(), 1u);
        EXPECT_EQ(helpShown[0].panel, 927);
        EXPECT_NE(helpShown[0].text.find("Ctrl+B"), std::string::npos);
        // Ctrl+B posts the item's command, as its accelerator.
        ASSERT_TRUE(pm::pressKey(frame(), AF_CHAR | AF_CONTROL, 'B'));
        QMSG m;
        // The command is taken from the queue by hand, which lets the test look at it before it
        // passes it on below.
        ASSERT_TRUE(WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.msg, WM_COMMAND);
        EXPECT_EQ(SHORT1FROMMP(m.mp1), IDM_SIDE_BY_SIDE);
        EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_ACCELERATOR);
        // Read before the command is dispatched, because the list gives its area to the panes as
        // soon as it is handled.
        const SWP list = position(window().hwnd_lb);
        WinDispatchMsg(0, &m);
        EXPECT_TRUE(program().settings.side_by_side);
        EXPECT_TRUE(checked(IDM_SIDE_BY_SIDE));
        EXPECT_TRUE(WinIsWindowVisible(panes()));
        EXPECT_FALSE(WinIsWindowVisible(window().hwnd_lb)) << "the panes show instead of the list";
        const SWP at = position(panes());
        EXPECT_EQ(std::vector<LONG>({at.x, at.y, at.cx, at.cy}), std::vector<LONG>({list.x, list.y, list.cx, list.cy}));
      })
      .act([] {
        // Resizing moves the panes with the result area.
        WinSetWindowPos(frame(), HWND_TOP, 0, 0, 700, 500, SWP_SIZE | SWP_MOVE);
      })
      .act([] {
        // The same 5 is left off the client width as for the other result views, now that the
        // window has a new size.
        EXPECT_EQ(position(panes()).cx, window().cxClient - 5);
        EXPECT_GT(position(panes()).cy, 100);
        auto& helpShown = pm::headless::driver().helpShown;
        helpShown.clear();
        EXPECT_TRUE(pm::requestHelpOnControl(panes()));
        ASSERT_EQ(helpShown.size(), 1u);
        // The panes lead to the same help panel as the menu item.
        EXPECT_EQ(helpShown[0].panel, 927);
      })
      .choose_now(IDM_HEX)
      .act([] {
        // The setting is still on here; it has no say while the type is hex or checksum, and the
        // panes come back with Ascii further down.
        EXPECT_FALSE(WinIsWindowVisible(panes())) << "hex keeps its view";
        EXPECT_GT(position(window().hwnd_container).cx, 1);
      })
      .choose_now(IDM_CHECKSUM)
      .act([] { EXPECT_FALSE(WinIsWindowVisible(panes())) << "checksum keeps its view"; })
      .choose_now(IDM_ASCII)
      .act([] {
        EXPECT_TRUE(WinIsWindowVisible(panes()));
        EXPECT_GT(position(panes()).cx, 1);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(first.run({}), 0);
  // On the way in this is the room in the buffer, on the way out the number of bytes stored.
  ULONG size = 4;
  BYTE bytes[4] = {};
  ASSERT_TRUE(PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "SIDE_BY_SIDE", bytes, &size));
  EXPECT_EQ(bytes[0], 1);
  // The setting has an entry of its own, so the options record keeps its size.
  EXPECT_EQ(stored_options().size(), kOptionsSize) << "the record stays as it is";

  // A second program in the same process: the window state is reset while the saved settings stay,
  // which is what the next step checks.
  pm::resetForTests();
  ProgramRun second;
  second.act([] { EXPECT_TRUE(program().settings.side_by_side) << "read at start"; })
      .choose_now(IDM_SIDE_BY_SIDE)
      .act([] {
        EXPECT_FALSE(checked(IDM_SIDE_BY_SIDE));
        EXPECT_FALSE(WinIsWindowVisible(panes()));
        EXPECT_TRUE(WinIsWindowVisible(window().hwnd_lb));
        EXPECT_GT(position(window().hwnd_lb).cx, 1) << "the list takes the result area back";
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(second.run({}), 0);
  // The size still holds what the first query returned, which is enough because the entry keeps
  // its length.
  ASSERT_TRUE(PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "SIDE_BY_SIDE", bytes, &size));
  EXPECT_EQ(bytes[0], 0);
}

// ------------------------------------------------------------------ rows of real pairs

struct PairCase {
  const char* name;
  const char* old_text;
  const char* new_text;
  std::vector<std::string> rows;  // as row_text() gives them
  // Left empty when both matchings give the same rows.
  std::vector<std::string> fewest_rows;  // under Fewest Changes, where they differ
};

TEST_F(ProgramSideBySide, MatchedLinesShareARowAndChangesFaceBandsOrTheirReplacementUnderBothMatchings) {
  // Deleted and inserted lines of one change are paired from the top: with two deleted and one
  // inserted, the first pair shares a row and b2 faces a band. Tab stops are four apart in these
  // runs, so "a\tb" shows as a, three spaces and b. In the last case the default comparison passes
  // over the blank line, marked p, while Fewest Changes reports it as deleted.
  const std::vector<PairCase> cases = {
      {"insert", "a\nb\n", "a\nx\nb\n", {"=1:a | =1:a", ". | i2:x", "=2:b | =3:b"}, {}},
      {"delete", "a\nx\nb\n", "a\nb\n", {"=1:a | =1:a", "d2:x | .", "=3:b | =2:b"}, {}},
      {"change", "a\nb\nc\n", "a\nB\nc\n", {"=1:a | =1:a", "d2:b | i2:B", "=3:c | =3:c"}, {}},
      {"longer change", "a\nb1\nb2\nc\n", "a\nB\nc\n",
       {"=1:a | =1:a", "d2:b1 | i2:B", "d3:b2 | .", "=4:c | =3:c"}, {}},
      {"both ends", "x\na\nb\ny\n", "X\na\nb\nY\nZ\n",
       {"d1:x | i1:X", "=2:a | =2:a", "=3:b | =3:b", "d4:y | i4:Y", ". | i5:Z"}, {}},
      {"tabs laid out", "a\tb\nc\n", "a\tb\nC\n", {"=1:a   b | =1:a   b", "d2:c | i2:C"}, {}},
      {"blank line passed over", "a\n\nb\n", "a\nb\n", {"=1:a | =1:a", "p2: | .", "=3:b | =2:b"},
       {"=1:a | =1:a", "d2: | .", "=3:b | =2:b"}},
  };
  for (const PairCase& c : cases) {
    const std::string old_file = folder.write("old.txt", c.old_text), new_file = folder.write("new.txt", c.new_text);
    for (bool fewest : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fewest ? ", fewest changes" : ", default comparison"));
      std::vector<std::string> rows;
      ProgramRun run;
      // The command switches the setting over, so it gives Fewest Changes only because every round
      // starts with it off.
      if (fewest) run.choose_now(IDM_FEWEST_CHANGES);
      // The tab width is set directly in the live settings, and before Compare, so that the rows
      // are laid out with it.
      run.choose_now(IDM_SIDE_BY_SIDE)
          .act([] { program().settings.tab_cnt = 4; })
          .choose_now(IDM_COMPARE)
          .wait_for_run_end()
          .act([&] { rows = pane_rows(); })
          .choose(IDM_EXIT);
      EXPECT_EQ(run.run({old_file, new_file}), 0);
      // The separate list applies only under Fewest Changes and only when there is one.
      EXPECT_EQ(rows, fewest && !c.fewest_rows.empty() ? c.fewest_rows : c.rows);
      std::filesystem::remove(profile);  // each pair starts from the default settings
      // Restarts the fixture for the next run by hand. The two files are still needed by the
      // second matching, so they must survive this.
      TearDown();
      SetUp();
    }
  }
}

TEST_F(ProgramSideBySide, TheChangedBytesOfADeletedLineFacingAnInsertedOneAreMarkedInTheShownText) {
  // The two long lines differ in their last byte alone, far behind the place where the shown text
  // is cut.
  const std::string long_line(100000, 'y');
  const std::string old_file = folder.write("old.txt", "same\nthe quick fox\n\tab\n" + long_line + "a\n");
  const std::string new_file = folder.write("new.txt", "same\nthe quack fox\n\tac\n" + long_line + "b\n");
  // Copies of rows, filled during the run and checked after it.
  pm::PairSource::Row words, tabbed, equal, long_pair;
  std::string said;
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .act([] { program().settings.tab_cnt = 4; })
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        // An ASSERT inside a step leaves that step and no more: the run still goes on to Exit, and
        // the rows keep their empty defaults.
        ASSERT_EQ(source().rowCount(), 4u);
        equal = source().row(0);
        words = source().row(1);
        tabbed = source().row(2);
        long_pair = source().row(3);
        said = source().accessibleText(1);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  using Spans = std::vector<pm::PairSource::Span>;
  // A span is a start and a length in bytes. "the qu" takes bytes 0 to 5, so the changed letter is
  // byte 6 and one byte long.
  EXPECT_EQ(words.cell(Side::old_file).changed, (Spans{{6, 1}})) << "quIck";
  EXPECT_EQ(words.cell(Side::new_file).changed, (Spans{{6, 1}})) << "quAck";
  // Counted in the text as shown: the tab laid out as four spaces.
  EXPECT_EQ(tabbed.cell(Side::old_file).text, "    ab");
  // The four spaces take 0 to 3 and the a is at 4, so the changed letter is at 5. In the file's
  // own bytes, with the tab as one, it would be at 2.
  EXPECT_EQ(tabbed.cell(Side::old_file).changed, (Spans{{5, 1}}));
  EXPECT_EQ(tabbed.cell(Side::new_file).changed, (Spans{{5, 1}}));
  EXPECT_TRUE(equal.cell(Side::old_file).changed.empty());
  // A very long line is shown cut short, so that drawing its row stays quick.
  EXPECT_EQ(long_pair.cell(Side::old_file).text.size(), kMostShownLineBytes);
  EXPECT_EQ(long_pair.cell(Side::new_file).text.size(), kMostShownLineBytes);
  EXPECT_EQ(long_pair.cell(Side::old_file).kind, Kind::deleted);
  // The row is put into words for both sides at once, the old line first.
  EXPECT_EQ(said, "Old line 2 deleted: the quick fox; new line 2 inserted: the quack fox");
}

// ------------------------------------------------------------------ the View menu in the panes

// Rows: =a, b/B, =c, =d, e/E, band/f.
const char* const kOld = "a\nb\nc\nd\ne\n";
// Counted from 0 the changed rows are 1, 4 and 5. Rows 4 and 5 touch, so they make one change, and
// the tests below count two changes in all.
const char* const kNew = "a\nB\nc\nd\nE\nf\n";

TEST_F(ProgramSideBySide, NextPreviousFindAndCopyWorkOnThePanesRows) {
  const std::string old_file = folder.write("old.txt", kOld), new_file = folder.write("new.txt", kNew);
  std::vector<std::string> rows;
  std::vector<size_t> stops, found;
  std::string copied;
  ProgramRun run;
  // Answers every Find dialog of the run with "e"; F3 needs no dialog, as it repeats the search.
  run.on_dialog(IDD_FIND, [](HWND dlg) {
    WinSetWindowText(WinWindowFromID(dlg, IDC_FIND_ENTRY), "e");
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(IDC_FIND_OKAY)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  });
  run.choose_now(IDM_SIDE_BY_SIDE).choose_now(IDM_COMPARE).wait_for_run_end().act([&] { rows = pane_rows(); });
  // The key and the look at the cursor are two steps, because the key only posts its command.
  // Three presses for two changes: the third finds no further change.
  for (int i = 0; i < 3; ++i) run.act([] { press(AF_VIRTUALKEY, VK_F8); }).act([&] { stops.push_back(cursor()); });
  run.act([&] {
       // Exactly one alarm: the first two presses moved without a beep.
       EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING}) << "past the last change";
       press(AF_VIRTUALKEY | AF_SHIFT, VK_F8);
     })
      .act([&] {
        stops.push_back(cursor());
        EXPECT_EQ(selected(), std::vector<size_t>{stops.back()}) << "one row selected";
        // Puts the search back to the top, away from the row the last jump had reached.
        select_rows({0});
        press(AF_CHAR | AF_CONTROL, 'F');
      })
      .act([&] {
        // Row 4 holds e on one side and E on the other, and no other row holds either.
        found.push_back(cursor());  // "e" in either file, any case
        EXPECT_EQ(found_text(), "e") << "the found text is marked in the row";
        press(AF_VIRTUALKEY, VK_F3);
      })
      .act([&] {
        found.push_back(cursor());  // from the top again
        // One changed pair and one row with a band, to see how each is copied.
        select_rows({1, 5});
        EXPECT_EQ(found_text(), "") << "a new selection takes the mark away";
        press(AF_CHAR | AF_CONTROL, 'C');
      })
      .act([&] {
        copied = clipboard();
        EXPECT_FALSE(item_enabled(IDM_GOTO_OFFSET)) << "Go to Offset stays with hex";
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"=1:a | =1:a", "d2:b | i2:B", "=3:c | =3:c", "=4:d | =4:d",
                                            "d5:e | i5:E", ". | i6:f"}));
  // To the change at 1, to the one at 4, no move at the end, and back to 1. Row 5 is never a stop
  // of its own.
  EXPECT_EQ(stops, (std::vector<size_t>{1, 4, 4, 1}));
  // F3 starts after row 4, wraps past the end and comes to the same row, the only one that
  // matches.
  EXPECT_EQ(found, (std::vector<size_t>{4, 4}));
  // A row is copied as the old side, a tab and the new side, each with its number. The band leaves
  // its side empty, so the second line begins with the tab.
  EXPECT_EQ(copied, "2 b\t2 B\n\t6 f\n");
}

// Paragraphs of prose with five changes, each a few lines from the next: a
// line replaced by two, two lines deleted, a paragraph inserted, the first
// line after a blank one changed, and the last line changed.
std::string paragraphs(bool edited) {
  std::string text;
  for (int line = 1; line <= 40; ++line) {
    // The base for both versions, so that a line not listed below is the same in each.
    const std::string plain = "Line " + std::to_string(line) + " of the terms, as they stand.\n";
    if (!edited)
      text += plain;
    else if (line == 3)
      text += "Line 3 is now two lines,\nas the new version has it.\n";
    else if (line == 10 || line == 11)
      continue;
    else if (line == 21)
      text += plain + "\nAn inserted paragraph\nof two lines.\n";
    else if (line == 26 || line == 40)
      text += "Line " + std::to_string(line) + " of the terms, as they were changed.\n";
    else
      text += plain;
    if (line % 5 == 0) text += "\n";
  }
  return text;
}

// Every change is one stop of F8, in file order, in the list and in the
// panes under both matchings; Shift+F8 goes back through the same rows; the
// ends beep; the status bar counts; the panes bring each change to their middle.
TEST_F(ProgramSideBySide, F8AndShiftF8StopOnceAtEveryChangeInBothViewsAndBothMatchings) {
  const std::string old_file = folder.write("old.txt", paragraphs(false));
  const std::string new_file = folder.write("new.txt", paragraphs(true));
  // Four runs: each view under each matching, all expected to stop at the same number of changes.
  for (bool pair : {false, true})
    for (bool fewest : {false, true}) {
      SCOPED_TRACE(std::string(pair ? "side by side" : "list") + (fewest ? ", fewest changes" : ""));
      // Asks the view this round is about; both answer the same message.
      auto at = [pair] {
        return static_cast<size_t>(WinSendMsg(pair ? panes() : window().hwnd_lb, LM_QUERYCURSOR, 0, 0));
      };
      std::vector<size_t> forward, back;
      std::vector<std::string> bars;
      std::vector<std::string> shown;
      size_t tops_in_middle = 0;
      ProgramRun run;
      // The settings are kept from one run to the next.
      run.act([&] {
        // These commands switch a setting over, so each is sent only when the saved setting is not
        // yet the wanted one.
        if ((program().settings.side_by_side != 0) != pair) ProgramRun::handle_now(IDM_SIDE_BY_SIDE);
        if ((program().settings.fewest_changes != 0) != fewest) ProgramRun::handle_now(IDM_FEWEST_CHANGES);
      });
      run.choose_now(IDM_COMPARE).wait_for_run_end().act([&] {
        shown = pair ? pane_rows() : list_items();
        // Starts the panes at the top whatever the run left, so the scrolling seen below comes
        // from F8.
        WinSendMsg(panes(), SBM_SETTOPROW, 0, 0);
      });
      // Six presses for five changes: the sixth must beep and leave the cursor where it is.
      for (int i = 0; i < 6; ++i)
        run.act([] { press(AF_VIRTUALKEY, VK_F8); }).act([&] {
          // A press that does not move adds nothing, so a change with two stops would make the
          // list longer than five, and a skipped one shorter.
          if (forward.empty() || at() != forward.back()) {
            forward.push_back(at());
            bars.push_back(text_of(window().hwnd_status));
            // The wanted top row puts the cursor half a page down, held between 0 and the last top
            // that still fills the page. With 20 rows to a page and 100 rows in all, row 30 wants
            // top 20, row 5 wants 0 and row 98 wants 80. The list has no such rule here, so its
            // stops count without a look.
            const size_t page = static_cast<size_t>(WinSendMsg(panes(), SBM_QUERYPAGEROWS, 0, 0));
            const size_t last_top = shown.size() > page ? shown.size() - page : 0;
            if (!pair || top_row() == std::min(at() > page / 2 ? at() - page / 2 : 0, last_top)) ++tops_in_middle;
          }
        });
      run.act([&] {
        EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING}) << "past the last change";
        // Cleared so that the way back counts its own beep.
        alarms().clear();
      });
      // Five presses back from the last change: four reach the earlier ones and the fifth beeps.
      for (int i = 0; i < 5; ++i)
        run.act([] { press(AF_VIRTUALKEY | AF_SHIFT, VK_F8); }).act([&] {
          if (back.empty() || at() != back.back()) back.push_back(at());
        });
      run.act([&] { EXPECT_EQ(alarms(), std::vector<ULONG>{WA_WARNING}) << "before the first change"; })
          .choose(IDM_EXIT);
      EXPECT_EQ(run.run({old_file, new_file}), 0);
      ASSERT_EQ(forward.size(), 5u) << ::testing::PrintToString(shown);
      for (size_t k = 0; k < forward.size(); ++k) {
        ASSERT_LT(forward[k], shown.size());
        const std::string& row = shown[forward[k]];
        // A list line begins with Del or Ins. A row of the panes has its d or i at the very start,
        // or after the bar when the old side is a band or a line that was passed over.
        EXPECT_TRUE(row.find("Del") == 0 || row.find("Ins") == 0 || row.find(" d") != std::string::npos ||
                    row.find(" i") != std::string::npos || row[0] == 'd' || row[0] == 'i')
            << "a stop on a changed line: " << row;
        EXPECT_NE(bars[k].find("Change " + std::to_string(k + 1) + " of 5"), std::string::npos) << bars[k];
      }
      // The same stops in reverse without the last one, where the way back begins: stops 1 2 3 4 5
      // are followed by 4 3 2 1.
      EXPECT_EQ(back, std::vector<size_t>(forward.rbegin() + 1, forward.rend()));
      EXPECT_EQ(tops_in_middle, forward.size());
      TearDown();
      SetUp();
    }
}

// Once a comparison is shown, changing an Ascii option compares again at
// once; the panes then show that run's rows alone, from the top, while the
// list keeps every run's reports as Compare always does.
TEST_F(ProgramSideBySide, AnOptionChangedAfterAComparisonComparesAgainAndThePanesShowThatRun) {
  const std::string old_file = folder.write("old.txt", "a\n  b\nc\n"), new_file = folder.write("new.txt", "a\nb\nc\n");
  std::vector<std::string> first, second;
  size_t runs = 0;
  ProgramRun run;
  // There is no second Compare in this chain: choosing the option has to start the run by itself.
  // The count of runs is waited for first, because the end of a run alone could still be the first
  // one.
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] { first = pane_rows(); })
      .choose(IDM_IGNORE_LEADING)
      .wait_until([] { return program().results.text.runs() == 2; }, "a second run")
      .wait_for_run_end()
      .act([&] {
        second = pane_rows();
        runs = program().results.text.runs();
        // The new rows are shown from their start, not from where the first run's rows stood.
        EXPECT_EQ(top_row(), 0u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(first, (std::vector<std::string>{"=1:a | =1:a", "d2:  b | i2:b", "=3:c | =3:c"}));
  // Row 2 is now equal, but each side still shows its own text with the blanks it has in the file.
  EXPECT_EQ(second, (std::vector<std::string>{"=1:a | =1:a", "=2:  b | =2:b", "=3:c | =3:c"}));
  EXPECT_EQ(runs, 2u);
}

TEST_F(ProgramSideBySide, FindWrapsAndTellsWhenNoLineHoldsTheText) {
  const std::string old_file = folder.write("old.txt", kOld), new_file = folder.write("new.txt", kNew);
  // The dialog handler reads this variable each time it runs, so a step can change what the next
  // Find looks for.
  const char* looked_for = "C";
  std::vector<size_t> found;
  ProgramRun run;
  run.on_dialog(IDD_FIND, [&](HWND dlg) {
    WinSetWindowText(WinWindowFromID(dlg, IDC_FIND_ENTRY), looked_for);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(IDC_FIND_OKAY)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
  });
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { select_rows({4}); })
      .choose_now(IDM_FIND)
      .act([&] {
        // From row 4 the search goes past the end and round to row 2, where the small c matches as
        // well.
        found.push_back(cursor());
        looked_for = "zzz";
      })
      .choose_now(IDM_FIND)
      .act([&] { found.push_back(cursor()); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // The second search finds nothing, and the cursor must stay on row 2 and not go back to the top.
  EXPECT_EQ(found, (std::vector<size_t>{2, 2})) << "past the last row from the top; not found: stays";
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "\"zzz\" was not found in the results.");
}

// ------------------------------------------------------------------ overview and scrolling

TEST_F(ProgramSideBySide, TheOverviewClickJumpsAndSelectsAndBothPanesScrollAsOne) {
  // Ten lines inserted at the top of the new file, one changed line near the end.
  const std::string old_file = folder.write("old.txt", lines(0, 200) + "old end\n");
  // The ten added lines shift the new file's numbers by ten against the old ones, which is what
  // makes the alignment visible in the checks below.
  const std::string new_file = folder.write("new.txt", lines(0, 10, "new ") + lines(0, 200) + "new end\n");
  size_t rows = 0, clicked = ROW_NONE, top_after_click = 0, top = 0;
  std::vector<size_t> selection;
  pm::PairSource::Row at_top;
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        rows = source().rowCount();
        // A click three quarters down a strip 400 high.
        WinSendMsg(panes(), SBM_OVERVIEWCLICK, MPFROMLONG(300), MPFROMLONG(400));
        // Read at once, in the same step: the click was sent and not posted, so it has been
        // handled by now.
        clicked = cursor();
        selection = selected();
        top_after_click = top_row();
        WinSendMsg(panes(), SBM_SETTOPROW, MPFROMLONG(100), 0);
        top = top_row();
        at_top = source().row(top);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  ASSERT_EQ(rows, 211u);  // ten bands, 200 equal rows, the changed last line
  // 300 of 400 is three quarters, and three quarters of 211 rows is about row 158. Two rows either
  // way leave room for rounding.
  EXPECT_NEAR(static_cast<double>(clicked), rows * 0.75, 2.0);
  EXPECT_EQ(selection, std::vector<size_t>{clicked}) << "selected alone";
  EXPECT_LT(top_after_click, clicked) << "the row comes into the middle";
  // Row 100 can be the top because more than a page of rows follows it.
  EXPECT_EQ(top, 100u);
  // The old and the new line of the same aligned row.
  EXPECT_EQ(at_top.cell(Side::old_file).kind, Kind::equal);
  EXPECT_EQ(at_top.cell(Side::old_file).text, at_top.cell(Side::new_file).text);
  EXPECT_EQ(at_top.cell(Side::new_file).number, at_top.cell(Side::old_file).number + 10);
}

// ------------------------------------------------------------------ printing

TEST_F(ProgramSideBySide, PrintPrintsTheResultListWhicheverViewShows) {
  const std::string old_file = folder.write("old.txt", kOld), new_file = folder.write("new.txt", kNew);
  const std::string printer = folder.file("printer.txt");
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  auto printed = [&] {
    std::ifstream in(printer, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Removed after reading, so that the second printout cannot be the first one read again.
    std::filesystem::remove(printer);
    return text;
  };
  std::string from_list, from_panes;
  ProgramRun run;
  run.choose(IDM_COMPARE)
      .wait_for_run_end()
      .choose(IDM_PRINT)
      .act([&] { from_list = printed(); })
      .choose(IDM_SIDE_BY_SIDE)
      .choose(IDM_PRINT)
      .act([&] { from_panes = printed(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_NE(from_list.find("Del(#0001) b "), std::string::npos) << from_list;
  // Switching to the panes changes what is on the window and not what Print takes, so the two
  // printouts must be equal to the byte.
  EXPECT_EQ(from_panes, from_list);
}

// ------------------------------------------------------------------ during a run, Refresh

// An image as the comparison leaves it: each line ends in a NUL.
std::shared_ptr<const engine::Image> split_image(const std::string& text) {
  auto image = std::make_shared<engine::Image>();
  // Two bytes more than the text: a newline and a NUL are put behind it below. They are not
  // counted in the length.
  image->bytes.reset(static_cast<char*>(std::malloc(text.size() + 2)));
  std::memcpy(image->start(), text.data(), text.size());
  image->start()[text.size()] = '\n';
  image->start()[text.size() + 1] = '\0';
  image->length = text.size();
  return image;
}

engine::TextReport report(engine::ReportKind kind, std::uint32_t old_line, std::uint32_t new_line,
                          std::uint64_t offset) {
  // The braces set every field to zero, so the fields not given here have a known value.
  engine::TextReport r{};
  r.kind = static_cast<std::uint64_t>(kind);
  r.old_line = old_line;
  r.new_line = new_line;
  r.offset = offset;
  return r;
}

TEST_F(ProgramSideBySide, RowsAppearWhileTheRunGoesOnAndRefreshEmptiesThePanes) {
  // A pipe nobody writes to keeps the run going; the results arrive by hand,
  // as the worker hands them over, and the program hears of them as from it.
  const std::string old_file = folder.write("old.txt", "x\n");
  const std::string fifo = folder.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  using engine::ReportKind;
  std::vector<std::string> first, second;
  size_t after_refresh = 1;
  ProgramRun run;
  run.choose_now(IDM_COMPARE)
      .act([] {
        // All that follows rests on the run still waiting for the pipe, so the step ends here if
        // it is not.
        ASSERT_TRUE(item_enabled(IDM_STOP)) << "the run goes on";
        auto& text = program().results.text;
        // The length is given because the text holds NULs: without it the string would end at the
        // first one. "same" and "gone" with their NULs make 10 bytes, "same" and "new" make 9.
        const auto old_image = split_image(std::string("same\0gone\0", 10));
        const auto new_image = split_image(std::string("same\0new\0", 9));
        // The order is the worker's: the run and its images first, then the line tables, then
        // matches and reports, and last the message that makes the program look. The images are
        // shared pointers, so they live on after this step.
        text.begin_run(old_image, new_image);
        text.set_lines(std::make_shared<engine::ImageLines>(old_image->start(), old_image->length),
                       std::make_shared<engine::ImageLines>(new_image->start(), new_image->length));
        const engine::MatchRun same{0, 0, 1};
        text.append_matches(&same, 1);
        const engine::TextReport gone = report(ReportKind::deleted, 1, 1, 5);
        text.append(&gone, 1);
        WinSendMsg(frame(), UM_RESULTS, 0, 0);
      })
      .act([] { EXPECT_EQ(source().rowCount(), 0u) << "the list shows; nothing laid out"; })
      .choose_now(IDM_SIDE_BY_SIDE)
      .act([&] {
        first = pane_rows();  // switched on in the middle of the run
        // The insertion belongs to the same change as the deletion before it, so it must fill the
        // band in the row that is already there and not open a new one.
        const engine::TextReport added = report(ReportKind::inserted, 2, 1, 5);
        program().results.text.append(&added, 1);
        WinSendMsg(frame(), UM_RESULTS, 0, 0);
      })
      .act([&] { second = pane_rows(); })
      .choose_now(IDM_STOP)
      .wait_for_run_end()
      .choose_now(IDM_REFRESH)
      .act([&] { after_refresh = source().rowCount(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, fifo}), 0);
  EXPECT_EQ(first, (std::vector<std::string>{"=1:same | =1:same", "d2:gone | ."}))
      << "brought up to date as it comes into view";
  EXPECT_EQ(second, (std::vector<std::string>{"=1:same | =1:same", "d2:gone | i2:new"}))
      << "the change still being reported grows";
  // The variable starts at 1, so this also fails if the step after Refresh never ran.
  EXPECT_EQ(after_refresh, 0u);
}

}  // namespace
}  // namespace program_test
