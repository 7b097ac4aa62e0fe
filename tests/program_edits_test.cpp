// Taking changes across in the whole program: Copy to Right and Left by key
// and menu, the panes and the status bar showing the edited files, Undo and
// Redo, Save with its checks, and the question before unsaved edits are lost.
#include "program_harness.h"

#include "pm/controls.h"
#include "shell/edits.h"
#include "shell/program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace program_test {
namespace {

using Kind = pm::PairSource::Kind;
using Side = pm::PairSource::Side;

// Adds scripted answers for message boxes to the program fixture, for the questions that Save,
// Refresh, Compare and closing ask.
class ProgramEdits : public ProgramTest {
 protected:
  // The hook captures this fixture, while the driver lives on after it. It is therefore removed
  // before the fixture goes.
  void TearDown() override {
    pm::headless::driver().onMessageBox = nullptr;
    ProgramTest::TearDown();
  }
  // The next message boxes answered so, in turn, and what they said kept.
  void answer_boxes(std::vector<ULONG> answers) {
    // Forgetting the earlier boxes lets a test count just those that came after its latest call of
    // answer_boxes.
    asked.clear();
    // The position in the answers lives inside the hook, which is why the lambda is mutable. When
    // the answers run out, a box gets its style's default answer, so an empty list simply records
    // what is asked.
    pm::headless::driver().onMessageBox = [this, answers = std::move(answers),
                                           next = size_t{0}](const pm::headless::MessageBoxRecord& box) mutable {
      asked.push_back(box.title + ": " + box.text);
      return next < answers.size() ? answers[next++] : pm::defaultMessageBoxAnswer(box.style);
    };
  }
  std::vector<std::string> asked;
};

HWND panes() { return window().hwnd_sbs; }
// The rows behind the panes. The tests compare these and not what is painted.
const SideBySideSource& source() { return program().pair_rows; }

std::string side_text(const pm::PairSource::Cell& cell) {
  const char* marks[] = {".", "p", "=", "d", "i"};
  if (cell.kind == Kind::band) return ".";
  return marks[static_cast<int>(cell.kind)] + std::to_string(cell.number) + ":" + cell.text;
}

std::vector<std::string> pane_rows() {
  std::vector<std::string> rows;
  for (size_t i = 0; i < source().rowCount(); ++i) {
    const pm::PairSource::Row row = source().row(i);
    rows.push_back(side_text(row.cell(Side::old_file)) + " | " + side_text(row.cell(Side::new_file)));
  }
  return rows;
}

// The first message clears the selection, and the others add to it. Rows count from 0 over the
// rows of the panes, not by the line numbers of a file.
void select_rows(std::initializer_list<size_t> rows) {
  WinSendMsg(panes(), LM_SELECTITEM, static_cast<MPARAM>(ROW_NONE), FALSE);
  for (size_t row : rows) WinSendMsg(panes(), LM_SELECTITEM, static_cast<MPARAM>(row), TRUE);
}

// A key pressed and its command handled at once, so that a run it starts has
// started when the next step looks.
void press_now(USHORT fs, USHORT key) {
  ASSERT_TRUE(pm::pressKey(window().hwndmain, fs, key)) << "key " << fs << "/" << key;
  // The command is taken from the queue and dispatched here, so its handler has finished when this
  // returns. It has to be the next message waiting. A failed ASSERT in this helper leaves the
  // helper only, and the test itself goes on.
  QMSG m;
  ASSERT_TRUE(WinPeekMsg(0, &m, 0, 0, 0, PM_REMOVE));
  ASSERT_EQ(m.msg, WM_COMMAND);
  WinDispatchMsg(0, &m);
}

// Reads bytes without translation, so that CR LF and a missing last line end show up in
// comparisons.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string status() { return text_of(window().hwnd_status); }

// Arrow keys are matched as virtual keys and the letters as characters, so the two kinds of
// shortcut need different flags.
constexpr USHORT kAltKey = AF_VIRTUALKEY | AF_ALT;
constexpr USHORT kCtrlChar = AF_CHAR | AF_CONTROL;

// Follows one pair of files through two copies, two undos, a redo and a save. Each change is
// checked twice: right after the key, when the panes already show it while the comparison is still
// running, and again when that comparison has ended and must agree.
TEST_F(ProgramEdits, ACopyShowsTheEditedFilesMarksTheSideAndUndoRedoAndSaveFollowIt) {
  const std::string old_file = folder.write("old.txt", "a\nb\nc\n");
  const std::string new_file = folder.write("new.txt", "a\nB\nc\nd\n");
  const std::vector<std::string> original = {"=1:a | =1:a", "d2:b | i2:B", "=3:c | =3:c", ". | i4:d"};
  const std::vector<std::string> b_copied = {"=1:a | =1:a", "=2:b | =2:b", "=3:c | =3:c", ". | i4:d"};
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), original);
        EXPECT_TRUE(item_enabled(IDM_COPY_TO_RIGHT));
        EXPECT_TRUE(item_enabled(IDM_COPY_TO_LEFT));
        EXPECT_FALSE(item_enabled(IDM_UNDO));
        EXPECT_FALSE(item_enabled(IDM_SAVE));
        // Row 1 is the second row, the pair b and B. Copying it to the right puts b into the new
        // file, so the inserted d is the one difference left, as the status bar counts.
        select_rows({1});
        press_now(kAltKey, VK_RIGHT);
        EXPECT_EQ(pane_rows(), b_copied) << "the copy shows at once";
        EXPECT_NE(status().find("0 lines deleted, 1 inserted"), std::string::npos) << status();
        EXPECT_FALSE(item_enabled(IDM_COPY_TO_RIGHT)) << "greyed while the edited files are compared";
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), b_copied);
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File (modified)");
        EXPECT_EQ(text_of(window().hwnd_oldgb), "Old File");
        EXPECT_NE(status().find("Unsaved edits in the new file"), std::string::npos) << status();
        EXPECT_NE(status().find("0 lines deleted, 1 inserted"), std::string::npos) << status();
        EXPECT_EQ(contents(new_file), "a\nB\nc\nd\n") << "nothing is written before Save";
        EXPECT_TRUE(item_enabled(IDM_UNDO));
        EXPECT_TRUE(item_enabled(IDM_SAVE_NEW));
        EXPECT_FALSE(item_enabled(IDM_SAVE_OLD));
        // Row 3 is the inserted d. Copying it to the left gives the old file a fourth line, and
        // now both files have unsaved edits.
        select_rows({3});
        press_now(kAltKey, VK_LEFT);
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), (std::vector<std::string>{"=1:a | =1:a", "=2:b | =2:b", "=3:c | =3:c", "=4:d | =4:d"}));
        EXPECT_NE(status().find("Unsaved edits in both files"), std::string::npos) << status();
        EXPECT_FALSE(item_enabled(IDM_COPY_TO_RIGHT)) << "no change left to copy";
        // Undo takes back the latest copy first: d leaves the old file again, while b stays in the
        // new one until the second undo.
        press_now(kCtrlChar, 'Z');
        EXPECT_EQ(pane_rows(), b_copied) << "an undo shows at once";
        EXPECT_FALSE(item_enabled(IDM_UNDO)) << "greyed while the edited files are compared";
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), b_copied);
        EXPECT_EQ(text_of(window().hwnd_oldgb), "Old File");
        press_now(kCtrlChar, 'Z');
        EXPECT_EQ(pane_rows(), original) << "back to the files' own rows at once";
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), original);
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File");
        // With both copies undone the files equal those on disk, so nothing counts as unsaved and
        // Save is greyed, while Redo has something to offer.
        EXPECT_EQ(status().find("Unsaved"), std::string::npos) << status();
        EXPECT_FALSE(item_enabled(IDM_SAVE));
        EXPECT_TRUE(item_enabled(IDM_REDO));
        // Redo brings back the copy that was undone last, which is b. The copy of d stays undone,
        // so the save below writes the new file and leaves the old one at three lines.
        press_now(kCtrlChar, 'Y');
        EXPECT_EQ(pane_rows(), b_copied) << "a redo shows at once";
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), b_copied);
        press_now(kCtrlChar, 'S');
        EXPECT_EQ(contents(new_file), "a\nb\nc\nd\n");
        EXPECT_EQ(contents(old_file), "a\nb\nc\n");
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File");
        EXPECT_EQ(status().find("Unsaved"), std::string::npos) << status();
        EXPECT_FALSE(item_enabled(IDM_SAVE));
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
}

// Note the order: the starting texts are given old file first, the saved ones new file first.
struct CopyCase {
  const char* name;
  const char* old_text;
  const char* new_text;
  std::initializer_list<size_t> rows;  // selected
  USHORT command;
  std::string saved_new, saved_old;    // the files after Save
};

TEST_F(ProgramEdits, SelectedChangesAreCopiedAtOnceAndSavedWithTheFilesLineEndsAndPermissions) {
  // In the first case rows 1 and 3 are selected although they are equal, which changes nothing,
  // and the last line carries its missing line end across. In the second, z exists only in the new
  // file (row 0) and b only in the old one (row 2), so copying to the left adds z and drops b: a b
  // c becomes z a c.
  const CopyCase cases[] = {
      {"first and last line, the last without a line end, to the right", "x\na\nb\nc\ny", "X\na\nB\nc\nY\n",
       {0, 1, 2, 3, 4}, IDM_COPY_TO_RIGHT, "x\na\nb\nc\ny", "x\na\nb\nc\ny"},
      {"an insertion and a deletion, to the left", "a\nb\nc\n", "z\na\nc\n", {0, 2}, IDM_COPY_TO_LEFT, "z\na\nc\n",
       "z\na\nc\n"},
      {"CR LF kept", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n", {1}, IDM_COPY_TO_RIGHT, "a\r\nb\r\nc\r\n",
       "a\r\nb\r\nc\r\n"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old_file = folder.write("old.txt", c.old_text);
    const std::string new_file = folder.write("new.txt", c.new_text);
    ::chmod(old_file.c_str(), 0600);
    ::chmod(new_file.c_str(), 0640);
    ProgramRun run;
    run.choose_now(IDM_SIDE_BY_SIDE)
        .choose_now(IDM_COMPARE)
        .wait_for_run_end()
        .act([&] { select_rows(c.rows); })
        .choose_now(c.command)
        .wait_for_run_end()
        .choose_now(IDM_SAVE)
        .act([] { EXPECT_FALSE(item_enabled(IDM_SAVE)); })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, new_file}), 0);
    EXPECT_EQ(contents(new_file), c.saved_new);
    EXPECT_EQ(contents(old_file), c.saved_old);
    // The two files were given different modes, so a save that resets the permissions or takes
    // those of the other file shows up here.
    struct stat st {};
    ::stat(old_file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::stat(new_file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The cases share one test, so the fixture is taken down and set up by hand, and the profile
    // is removed so that no settings pass from one run to the next. The framework's own TearDown
    // then matches the last SetUp.
    std::filesystem::remove(profile);
    TearDown();
    SetUp();
  }
}

// A write that fails (a file size limit, which binds root too) leaves the
// file and the edits; a file changed on disk is written over only when the
// person says so.
TEST_F(ProgramEdits, AFailedSaveKeepsTheFileAndTheEditsAndAFileChangedOnDiskIsAskedAbout) {
  const std::string old_file = folder.write("old.txt", "a\nb\n");
  const std::string new_file = folder.write("new.txt", "a\nB\n");
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { select_rows({1}); })
      .choose_now(IDM_COPY_TO_RIGHT)
      .wait_for_run_end()
      .act([&] {
        answer_boxes({});
        // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with "File too large" instead, and the program can
        // report it.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // The edited file has 4 bytes, so a limit of 2 cannot hold it. Only the soft limit is
        // lowered, which lets it be raised again afterwards.
        small.rlim_cur = 2;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The command is handled before this returns, so the limit covers the save alone. It
        // counts for the whole process and has to be lifted before the test writes files of its
        // own again.
        ProgramRun::handle_now(IDM_SAVE_NEW);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Save Error"), std::string::npos) << asked[0];
        EXPECT_NE(asked[0].find("File too large"), std::string::npos) << asked[0];
        EXPECT_EQ(contents(new_file), "a\nB\n");
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File (modified)");

        // Rewritten at the same length within the clock's step, even with
        // the edited bytes: only its bytes, against those read before the
        // copy, tell.
        struct stat read_then {};
        ::stat(new_file.c_str(), &read_then);
        // These are the very bytes that the edit would save, but not the "B" that was read. Size
        // and times are put back to match, so a check of those alone would find no change.
        folder.write("new.txt", "a\nb\n");
        const timespec times[2] = {read_then.st_atim, read_then.st_mtim};
        ::utimensat(AT_FDCWD, new_file.c_str(), times, 0);
        answer_boxes({MBID_NO});
        ProgramRun::handle_now(IDM_SAVE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("has changed on disk"), std::string::npos) << asked[0];
        EXPECT_EQ(contents(new_file), "a\nb\n");

        // This time the length differs too. Answering No once more leaves the other text in place,
        // and the edits stay available for another try.
        folder.write("new.txt", "someone else's\n");
        answer_boxes({MBID_NO});
        ProgramRun::handle_now(IDM_SAVE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("has changed on disk"), std::string::npos) << asked[0];
        EXPECT_EQ(contents(new_file), "someone else's\n");
        EXPECT_TRUE(item_enabled(IDM_SAVE));

        // Yes replaces the whole file with the edited text. Nothing of what was written there in
        // between is kept.
        answer_boxes({MBID_YES});
        ProgramRun::handle_now(IDM_SAVE);
        EXPECT_EQ(contents(new_file), "a\nb\n");
        EXPECT_FALSE(item_enabled(IDM_SAVE));
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
}


// The same question comes from three commands, each with its own ending. Cancel stops the command
// and keeps the edits, Discard drops them and goes on, Save writes them first and then goes on.
TEST_F(ProgramEdits, UnsavedEditsAreAskedAboutBeforeRefreshAComparisonOfOtherFilesAndClosing) {
  const std::string old_file = folder.write("old.txt", "a\nb\n");
  const std::string new_file = folder.write("new.txt", "a\nB\n");
  const std::string other_file = folder.write("other.txt", "x\nb\n");
  const std::vector<std::string> copied = {"=1:a | =1:a", "=2:b | =2:b"};
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { select_rows({1}); })
      .choose_now(IDM_COPY_TO_RIGHT)
      .wait_for_run_end()
      .act([&] {
        answer_boxes({MBID_CANCEL});
        ProgramRun::handle_now(IDM_REFRESH);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Unsaved Edits: The new file (" + new_file + ") has unsaved edits. Save them before "
                                "clearing the results?"),
                  std::string::npos)
            << asked[0];
        EXPECT_EQ(pane_rows(), copied) << "Cancel keeps everything";
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File (modified)");

        answer_boxes({MBID_DISCARD});
        ProgramRun::handle_now(IDM_REFRESH);
        EXPECT_TRUE(pane_rows().empty());
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File");
        EXPECT_EQ(contents(new_file), "a\nB\n") << "discarded, never written";
      })
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { select_rows({1}); })
      .choose_now(IDM_COPY_TO_RIGHT)
      .wait_for_run_end()
      .act([&] {
        // Another name in the field does not move the edits: they still belong to new.txt, and the
        // question comes up because this comparison would replace them.
        WinSetWindowText(window().hwnd_newef, other_file.c_str());
        answer_boxes({MBID_CANCEL});
        ProgramRun::handle_now(IDM_COMPARE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("before comparing other files?"), std::string::npos) << asked[0];
        EXPECT_EQ(running_worker(program().results), 0u) << "no comparison starts";
        EXPECT_EQ(pane_rows(), copied);

        // Save writes to the file that was edited, not to the one now named in the field. After
        // that the comparison asked for starts by itself, so the next step waits for its end.
        answer_boxes({MBID_SAVE});
        ProgramRun::handle_now(IDM_COMPARE);
        EXPECT_EQ(contents(new_file), "a\nb\n");
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), (std::vector<std::string>{"d1:a | i1:x", "=2:b | =2:b"}));
        EXPECT_EQ(text_of(window().hwnd_newgb), "New File");
        // Copying this row to the left puts the unsaved edit in the old file, so the question at
        // closing has to name that one.
        select_rows({0});
      })
      .choose_now(IDM_COPY_TO_LEFT)
      .wait_for_run_end()
      .act([&] {
        answer_boxes({MBID_CANCEL});
        // Posted, so the close is handled after this step has returned and before the next one
        // looks at what was asked.
        WinPostMsg(window().hwndmain, WM_CLOSE, 0, 0);
      })
      .act([&] {
        ASSERT_EQ(asked.size(), 1u) << "the window stays open";
        EXPECT_NE(asked[0].find("The old file (" + old_file + ") has unsaved edits. Save them before closing the window?"),
                  std::string::npos)
            << asked[0];
        answer_boxes({MBID_DISCARD});
        // Discard lets the window close, which ends the run, so there is no Exit step here. The
        // checks after the run show that neither file was written.
        WinPostMsg(window().hwndmain, WM_CLOSE, 0, 0);
      });
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(contents(old_file), "a\nb\n");
  EXPECT_EQ(contents(other_file), "x\nb\n");
}


TEST_F(ProgramEdits, AChangesFirstRowCarriesTheArrowsAndAnArrowCopiesTheChangeItStandsBeside) {
  const std::string old_file = folder.write("old.txt", "a\nb\nc\n");
  const std::string new_file = folder.write("new.txt", "a\nB\nC\n");
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] {
        EXPECT_FALSE(source().row(0).change_starts);
        EXPECT_TRUE(source().row(1).change_starts);
        EXPECT_FALSE(source().row(2).change_starts) << "one pair of arrows for a change of two rows";
        // Row 2 lies inside the change but does not start it, so it has no arrow and the message
        // is refused. For row 1 the second value 0 copies towards the old file, and both lines of
        // the change go across although one row is named.
        EXPECT_FALSE(WinSendMsg(panes(), SBM_COPYARROW, 2, 1));
        EXPECT_TRUE(WinSendMsg(panes(), SBM_COPYARROW, 1, 0));
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(pane_rows(), (std::vector<std::string>{"=1:a | =1:a", "=2:B | =2:B", "=3:C | =3:C"}));
        EXPECT_EQ(text_of(window().hwnd_oldgb), "Old File (modified)");
      })
      .choose_now(IDM_UNDO)
      .wait_for_run_end()
      .act([] { EXPECT_EQ(text_of(window().hwnd_oldgb), "Old File"); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(contents(old_file), "a\nb\nc\n");
}


TEST_F(ProgramEdits, TheEditMenuFollowsFileWithItsItemsGreyedUntilAChangeIsShownAndItsHelpPanelsNameTheKeys) {
  // The last member is a text that the help panel must contain: the shortcut or, for the two items
  // that save a single file, the item's own name. Related items share a panel, so one panel has to
  // name the keys of all its items. The tilde stands before the letter that selects the item.
  const struct {
    USHORT id;
    const char* text;
    ULONG panel;
    const char* key;
  } items[] = {
      {IDM_COPY_TO_RIGHT, "Copy to ~Right", 1031, "Alt+Right"}, {IDM_COPY_TO_LEFT, "Copy to ~Left", 1031, "Alt+Left"},
      {IDM_UNDO, "~Undo", 1033, "Ctrl+Z"},                      {IDM_REDO, "~Redo", 1033, "Ctrl+Y"},
      {IDM_SAVE, "~Save", 1035, "Ctrl+S"},                      {IDM_SAVE_OLD, "Save ~Old File", 1035, "Save Old File"},
      {IDM_SAVE_NEW, "Save ~New File", 1035, "Save New File"},
  };
  ProgramRun run;
  run.act([&] {
       auto& help_shown = pm::headless::driver().helpShown;
       for (const auto& item : items) {
         SCOPED_TRACE(item.text);
         // The room in the buffer goes along with the item's id in the first parameter, and the
         // text is written to the address in the second.
         char text[64] = "";
         WinSendMsg(menu(), MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, sizeof text), MPFROMP(text));
         EXPECT_STREQ(text, item.text);
         EXPECT_FALSE(item_enabled(item.id)) << "nothing to act on yet";
         // Emptied for each item, so that the one record found below is the help just asked for.
         help_shown.clear();
         EXPECT_TRUE(pm::requestHelpOnMenuItem(menu(), item.id));
         ASSERT_EQ(help_shown.size(), 1u);
         EXPECT_EQ(help_shown[0].panel, item.panel);
         EXPECT_NE(help_shown[0].text.find(item.key), std::string::npos);
       }
       // The shortcut obeys the same greying as the menu item. With no comparison made yet, the
       // key is not taken at all.
       EXPECT_FALSE(pm::pressKey(window().hwndmain, kAltKey, VK_RIGHT)) << "a greyed item's key does nothing";
     })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
}


// The panes keep a text result while a hex run of other files is shown: its
// changes are not those of the files last compared, so they cannot be copied.
TEST_F(ProgramEdits, AfterARunOfAnotherTypeThePanesChangesCannotBeCopied) {
  const std::string old_file = folder.write("old.txt", "a\nb\n");
  const std::string new_file = folder.write("new.txt", "a\nB\n");
  ProgramRun run;
  run.choose_now(IDM_SIDE_BY_SIDE)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { EXPECT_TRUE(item_enabled(IDM_COPY_TO_RIGHT)); })
      .choose_now(IDM_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .choose_now(IDM_ASCII)
      .act([] {
        // Rows must still be there for this to prove anything, since with empty panes the copy
        // items would be greyed anyway. Going back to the text type without comparing again does
        // not make the old changes usable.
        EXPECT_FALSE(source().rowCount() == 0) << "the panes still show the text result";
        EXPECT_FALSE(item_enabled(IDM_COPY_TO_RIGHT));
        EXPECT_FALSE(item_enabled(IDM_COPY_TO_LEFT));
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
}

}  // namespace
}  // namespace program_test
