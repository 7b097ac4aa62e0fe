// Comparison runs of the whole program: Compare, Stop, Refresh, the open
// errors, the controls around a run, and Exit while a worker still runs.
#include "program_harness.h"

#include "engine/checksum.h"
#include "shell/checksum_dialog.h"

#include <sys/stat.h>

namespace program_test {
namespace {

class Runs : public ProgramTest {
 protected:
  std::string lines(const std::string& prefix, int count) {
    std::string text;
    // lines("a", 2) gives "a0\na1\n". The numbers make each line unique, so no line matches
    // another within a file.
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
  }
};

// The controls a run changes, as the person sees them.
struct Controls {
  // The order of the members is relied on: controls() and the three constants below fill them by
  // position. A new member has to go into the same place in all of them, and into the operator<<.
  bool stop, options, old_item, new_item, refresh, compare, print, old_field, new_field;
  bool operator==(const Controls&) const = default;
};

// Lets a failed EXPECT_EQ name the controls instead of showing raw bytes.
std::ostream& operator<<(std::ostream& os, const Controls& c) {
  return os << "Stop " << c.stop << " Options " << c.options << " Old " << c.old_item << " New " << c.new_item
            << " Refresh " << c.refresh << " Compare " << c.compare << " Print " << c.print << " fields "
            << c.old_field << c.new_field;
}

Controls controls() {
  // Reads the live menu items and entry fields, so it can be called only while the program is up,
  // that is from a step or a dialog handler.
  const MainWindow& w = window();
  return {item_enabled(IDM_STOP),    item_enabled(IDM_OPTIONS), item_enabled(IDM_OLD),
          item_enabled(IDM_NEW),     item_enabled(IDM_REFRESH), item_enabled(IDM_COMPARE),
          item_enabled(IDM_PRINT),   WinIsWindowEnabled(w.hwnd_oldef) != 0, WinIsWindowEnabled(w.hwnd_newef) != 0};
}

// In member order: Stop, Refresh and Print are greyed and the rest can be used, because there is
// neither a run to stop nor a result to clear or print.
constexpr Controls kAtStart{false, true, true, true, false, true, false, true, true};
// Stop alone can be used while a worker runs; names, type and options cannot change under it.
constexpr Controls kRunning{true, false, false, false, false, false, false, false, false};
// The reverse of a run: everything but Stop. Refresh keeps this state too, even though it empties
// the list.
constexpr Controls kAfterRun{false, true, true, true, true, true, true, true, true};

// Takes the controls through all three states, then compares a second time without Refresh in
// between to show that reports are added to the list and not put in place of the old ones.
TEST_F(Runs, TextCompareFillsTheListWithTheControlsFollowingTheRunAndASecondRunAppends) {
  std::string old_file = folder.write("old.txt", "same\nold only\nsame too\n");
  std::string new_file = folder.write("new.txt", "same\nsame too\nnew only\n");
  std::vector<std::string> first;
  ProgramRun run;
  run.act([] {
       pm::openMenu(menu(), IDM_FILE);
       EXPECT_EQ(controls(), kAtStart);
     })
      .act([] {
        // In the same step as Compare: a fast worker's end message is handled
        // only when the loop turns again. The worker itself may be gone already.
        ProgramRun::handle_now(IDM_COMPARE);
        EXPECT_EQ(controls(), kRunning);
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(controls(), kAfterRun);
        // Kept as the pattern for the second run, whose reports must be the same lines once more.
        first = list_items();
      })
      .choose(IDM_COMPARE)
      .wait_until([&] { return list_items().size() == 2 * first.size(); }, "the second run's reports")
      .wait_for_run_end()
      .act([&] {
        // Both runs compare the same files, so the list must hold the first run's two lines and
        // then the same two again, four in all.
        std::vector<std::string> both = first;
        both.insert(both.end(), first.begin(), first.end());
        EXPECT_EQ(list_items(), both);
      })
      .choose(IDM_REFRESH)
      .act([] {
        EXPECT_TRUE(list_items().empty());
        // The list is empty, but Refresh does not take the controls back to their state at the
        // start.
        EXPECT_EQ(controls(), kAfterRun);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // "old only" is deleted and "new only" inserted; the two "same" lines are matched and give no
  // report.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].find("Del"), std::string::npos);
  EXPECT_NE(first[0].find("old"), std::string::npos) << first[0];
  EXPECT_NE(first[1].find("Ins"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Runs, IgnoreBlankLinesChangesTheNextRunsResult) {
  // Two blank lines stand between a and b in the old file alone, so nothing but blank lines
  // differs.
  std::string old_file = folder.write("old.txt", "a\r\n\r\n\r\nb\r\n");
  std::string new_file = folder.write("new.txt", "a\r\nb\r\n");
  std::vector<std::string> walked, ignored;
  ProgramRun run;
  // The Refresh between the two runs matters: reports are appended, so without it the second list
  // would still hold the first run's line.
  run.choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] { walked = list_items(); })
      .choose(IDM_REFRESH)
      .choose(IDM_IGNORE_BLANKLINES)
      .act([] { EXPECT_TRUE(checked(IDM_IGNORE_BLANKLINES)); })
      .choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] { ignored = list_items(); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(walked, std::vector<std::string>{"Del(#0002)  "});
  EXPECT_TRUE(ignored.empty()) << testing::PrintToString(ignored);
}

TEST_F(Runs, HexStartFromTheCommandLineShowsRowsInTheContainerAndRefreshEmptiesIt) {
  std::string old_file = folder.write("old.bin", std::string(64, 'a'));
  // At sixteen bytes to a row the first row is equal and the other three differ.
  std::string new_file = folder.write("new.bin", std::string(16, 'a') + std::string(48, 'b'));
  size_t rows = 0;
  ProgramRun run;
  run.act([] {
       // A fixed window size turns the result area into known numbers: its width of 635 is the 640
       // of the window less 5.
       WinSetWindowPos(window().hwndmain, HWND_TOP, 0, 0, 640, 400, SWP_SIZE | SWP_MOVE);
       EXPECT_EQ(position(window().hwnd_container).cx, 635);
       EXPECT_EQ(position(window().hwnd_container).cy, 289);
       EXPECT_TRUE(WinIsWindowVisible(window().hwnd_container));
       // The list is not the view in use here, and gives up its place by shrinking to a width of
       // 1. That is why the width is checked and not the visibility.
       EXPECT_EQ(position(window().hwnd_lb).cx, 1);
       pm::openMenu(menu(), IDM_FILE);
       EXPECT_TRUE(checked(IDM_HEX));
       EXPECT_FALSE(checked(IDM_ASCII));
     })
      .act([] {
        // Compare and the check share a step, so the worker's end message cannot be handled
        // between them.
        ProgramRun::handle_now(IDM_COMPARE);
        EXPECT_EQ(controls(), kRunning);
      })
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(controls(), kAfterRun);
        rows = container_records();
        // A hex run reports to the container; the list must stay untouched.
        EXPECT_TRUE(list_items().empty());
      })
      .choose(IDM_REFRESH)
      .act([] { EXPECT_EQ(container_records(), 0u); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file, "hex"}), 0);
  EXPECT_EQ(rows, 4u) << "the three differing rows and the last row";
  EXPECT_TRUE(boxes().empty());
  // The type given on the command line is saved at exit like one chosen in the menu: this slot is
  // 1 after a hex run and 0 after a text run.
  EXPECT_EQ(slot(stored_options(), 24), 1u);
}

// Both files are read on the worker, so that Stop can end a wait for a pipe's
// writer; the dialog shows the sums once the controls are back.
TEST_F(Runs, ChecksumShowsBothSumsInItsDialogOnceTheRunHasEnded) {
  std::string old_file = folder.write("old.txt", "the old file\n");
  std::string new_file = folder.write("new.txt", "the new file, longer\n");
  std::string old_sum, new_sum;
  // Starts with everything false, which differs from kAtStart, so the check after the run fails if
  // the dialog never opened.
  Controls during{};
  ProgramRun run;
  // The handler runs while the dialog is up. It reads both fields and the controls there, since
  // the fields go with the dialog.
  run.on_dialog(DLG_CHECKSUM, [&](HWND dlg) {
       old_sum = text_of(WinWindowFromID(dlg, EF_CHECKSUM_OLD));
       new_sum = text_of(WinWindowFromID(dlg, EF_CHECKSUM_NEW));
       during = controls();
       // Posted and not sent, so the handler returns before the dialog gets the OK that closes it.
       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CHECKSUM_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
     })
      .act([] { pm::openMenu(menu(), IDM_FILE); })
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] {
        // Unlike a text or hex run, a checksum run goes back to the state at the start: it leaves
        // no result to refresh or print.
        EXPECT_EQ(controls(), kAtStart);
        EXPECT_EQ(running_worker(program().results), 0u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file, "checksum"}), 0);
  // The exact list also pins the order: the checksum dialog opened once, between the dialog shown
  // first and the one shown last.
  EXPECT_EQ(run.dialogs_shown, (std::vector<ULONG>{200, DLG_CHECKSUM, 200}));
  EXPECT_EQ(during, kAtStart);
  auto sum_text = [](const std::string& bytes) {
    // The dialog shows the sum as a signed number. A 32-bit sum of 4294967295 is therefore
    // expected as "-1".
    return std::to_string(static_cast<std::int32_t>(engine::checksum(bytes.data(), bytes.size())));
  };
  EXPECT_EQ(old_sum, sum_text("the old file\n"));
  EXPECT_EQ(new_sum, sum_text("the new file, longer\n"));
}

TEST_F(Runs, StopEndsARunInItsMainLoopAndInItsTail) {
  // Large enough that a stopped run ends well before the worker has reported every line.
  const int count = 200000;
  std::string old_file = folder.write("old.txt", lines("old line ", count));
  struct Case {
    const char* what;
    std::string new_file;
  };
  // In the first case both files have lines left to walk through. In the second the new file is
  // empty, so nothing remains but to report the rest of the old one.
  const std::vector<Case> cases = {{"main loop", folder.write("new.txt", lines("new line ", count))},
                                   {"tail", folder.write("empty.txt", "")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts the whole program again in the same process, so the headless state of the
    // case before, boxes included, has to go first.
    pm::resetForTests();
    size_t at_end = 0, later = 0;
    ProgramRun run;
    // Compare and Stop in one step: the worker, however fast, cannot have its
    // end message handled in between. Stop is sent as the menu sends it.
    run.act([] {
         ProgramRun::handle_now(IDM_COMPARE);
         // Stop is sent twice, because a second Stop before the worker has ended must change
         // nothing: the request stays set and the controls stay as they are.
         for (int twice = 0; twice < 2; ++twice)
           WinSendMsg(window().hwndmain, WM_COMMAND, MPFROMSHORT(IDM_STOP), MPFROM2SHORT(CMDSRC_MENU, FALSE));
         EXPECT_EQ(program().results.run.session.stop_requested(), true);
         EXPECT_EQ(controls(), kRunning) << "the controls stay until the worker has ended";
       })
        .wait_for_run_end()
        .act([&] {
          // The count when the run has ended. It is taken again after another command has gone
          // through the message loop, where a late report would have been handled.
          at_end = list_items().size();
          EXPECT_EQ(controls(), kAfterRun);
        })
        .choose(IDM_ABOUT)
        .act([&] { later = list_items().size(); })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, c.new_file}), 0);
    // No line of the old file is in the new one, so a run left alone would list at least 200000
    // deletions.
    EXPECT_LT(at_end, static_cast<size_t>(count));
    EXPECT_EQ(later, at_end) << "no report after the end message";
  }
}

TEST_F(Runs, MissingFileShowsItsBoxAndChangesNoControl) {
  std::string present = folder.write("present.txt", "x\n");
  std::string missing = folder.file("missing.txt");
  struct Case {
    std::string old_file, new_file, text, title;
  };
  // The middle case has neither file, yet one box is expected and it names the old file: the first
  // failure ends the attempt.
  const std::vector<Case> cases = {
      {missing, present, "Unable to open Old File\n" + missing + ": No such file or directory", "Old File Error"},
      {missing, missing, "Unable to open Old File\n" + missing + ": No such file or directory", "Old File Error"},
      {present, missing, "Unable to open New File\n" + missing + ": No such file or directory", "New File Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pm::resetForTests();
    ProgramRun run;
    // No worker starts here, so there is no end of a run to wait for; the box is the sign that
    // Compare has been handled.
    run.act([] { pm::openMenu(menu(), IDM_FILE); })
        .choose(IDM_COMPARE)
        .wait_until([this] { return !boxes().empty(); }, "the open-error box")
        .act([] {
          EXPECT_EQ(controls(), kAtStart);
          EXPECT_EQ(running_worker(program().results), 0u);
          EXPECT_TRUE(list_items().empty());
        })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({c.old_file, c.new_file}), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.text);
    EXPECT_EQ(boxes()[0].title, c.title);
    EXPECT_EQ(boxes()[0].style, 0x26u);
    // The box has no owner window, unlike the "Compare Error" box for a worker that cannot be
    // created, which belongs to the main frame.
    EXPECT_EQ(boxes()[0].owner, NULLHANDLE);
  }
}

TEST_F(Runs, TypedButUnfocusedNamesAreTheOnesCompared) {
  std::string old_file = folder.write("old.txt", "alpha\n");
  std::string new_file = folder.write("new.txt", "beta\n");
  ProgramRun run;
  run.act([&] {
       // The focus goes to the old field and stays there, so the new name is set in a field that
       // never had the focus and never lost it. Compare has to read both fields itself.
       WinSetFocus(HWND_DESKTOP, window().hwnd_oldef);
       WinSetWindowText(window().hwnd_oldef, old_file.c_str());
       WinSetWindowText(window().hwnd_newef, new_file.c_str());
     })
      .choose(IDM_COMPARE)
      .wait_until([] { return list_items().size() == 2; }, "the reports")
      .wait_for_run_end()
      .choose(IDM_EXIT);
  // The names on the command line belong to files that do not exist. If either were used in place
  // of the typed one, an open-error box would show up below.
  EXPECT_EQ(run.run({folder.file("stale-old"), folder.file("stale-new")}), 0);
  EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text);
}

TEST_F(Runs, PrintWritesTheTextResultsUnderTheNamesUpperCasedAndNothingForChecksum) {
  std::string old_file = folder.write("old.txt", "alpha\n");
  std::string new_file = folder.write("new.txt", "beta\n");
  std::string printer = folder.file("printer.txt");
  // The printout goes to the file this variable names, where the test can read it back.
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  auto printed = [&] {
    std::ifstream in(printer, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string text_printout;
  std::vector<std::string> reports;
  ProgramRun run;
  // The program is started without names, so the fields are filled here.
  run.act([&] {
       WinSetFocus(HWND_DESKTOP, window().hwnd_oldef);
       WinSetWindowText(window().hwnd_oldef, old_file.c_str());
       WinSetWindowText(window().hwnd_newef, new_file.c_str());
     })
      .choose(IDM_COMPARE)
      .wait_until([] { return list_items().size() == 2; }, "the reports")
      .wait_for_run_end()
      .act([] { WinSetWindowText(window().hwnd_oldef, "typed-after-the-run"); })
      .choose(IDM_PRINT)
      .act([&] {
        text_printout = printed();
        reports = list_items();
        // Removed so that the file's presence after the run can mean one thing only: that printing
        // under the checksum type wrote something.
        std::filesystem::remove(printer);
      })
      .choose(IDM_CHECKSUM)
      .choose(IDM_PRINT)
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({}), 0);
  // A name typed after the run prints upper-cased, as batch mode prints names.
  EXPECT_NE(text_printout.find("Old File: TYPED-AFTER-THE-RUN\r\n"), std::string::npos) << text_printout;
  EXPECT_EQ(reports.size(), 2u);
  // Each line of the list must be in the printout word for word.
  for (const std::string& line : reports) EXPECT_NE(text_printout.find(line), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(printer)) << "nothing is printed for the checksum type";
}

TEST_F(Runs, WorkerThatCannotBeCreatedLeavesTheControlsAndTheImagesAsBefore) {
  std::string old_file = folder.write("old.txt", "alpha\n");
  std::string new_file = folder.write("new.txt", "beta\n");
  ProgramRun run;
  run.act([] {
       pm::openMenu(menu(), IDM_FILE);
       // From here on no thread can be created, so the next Compare fails after it has opened its
       // files and before any worker exists.
       pm::refuseThreadsForTests(true);
     })
      .choose_now(IDM_COMPARE)
      .act([] {
        // Allowed again before the second Compare, which must work in the same program: the failed
        // try may leave nothing behind that blocks it.
        pm::refuseThreadsForTests(false);
        EXPECT_EQ(controls(), kAtStart);
        EXPECT_EQ(running_worker(program().results), 0u);
      })
      .choose(IDM_COMPARE)
      .wait_until([] { return list_items().size() == 2; }, "the reports of a second try")
      .wait_for_run_end()
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // The one box comes from the first try; the second adds none.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Compare Error");
  EXPECT_EQ(boxes()[0].owner, run.main_frame);
}

TEST_F(Runs, ExitDuringARunSavesTheSettingsThenStopsAndJoinsTheWorker) {
  struct Case {
    const char* type;
    std::string old_file, new_file;
    ULONG hex;
  };
  // Each old file is large and each new file is a pipe, made below. The last member is the value
  // the saved hex slot must have for that type.
  const std::vector<Case> cases = {
      {"text", folder.write("old.txt", lines("old line ", 200000)), folder.file("text-pipe"), 0},
      {"hex", folder.write("old.bin", std::string(4 << 20, 'a')), folder.file("hex-pipe"), 1},
  };
  // Pipes nobody writes to: the runs go on until the program ends them.
  for (const Case& c : cases) ASSERT_EQ(mkfifo(c.new_file.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    pm::resetForTests();
    TID worker = 0;
    ProgramRun run;
    // Slow is chosen first so that there is a changed setting to find in the saved record.
    run.choose(IDM_SLOW)
        .choose_now(IDM_COMPARE)
        .act([&] {
          // The worker's id is kept now, while it runs, because the program forgets the worker
          // once it has been joined.
          worker = running_worker(program().results);
          EXPECT_NE(worker, 0u);
        })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({c.old_file, c.new_file, c.type}), 0);
    // A thread that was joined is no longer known by its id, hence this error. If the program had
    // left the worker behind, the wait would find the thread and not return this code.
    EXPECT_EQ(DosWaitThread(&worker, DCWW_WAIT), ERROR_INVALID_THREADID) << "the worker was already joined";
    std::vector<BYTE> stored = stored_options();
    ASSERT_EQ(stored.size(), 40u);
    // The setting changed before the run was saved although the program left in the middle of it.
    EXPECT_EQ(slot(stored, 36), slow_speed_ch);
    EXPECT_EQ(slot(stored, 24), c.hex);
    // Leaving during a run still goes the usual way, with the same dialog at the start and at the
    // end.
    EXPECT_EQ(run.dialogs_shown, (std::vector<ULONG>{200, 200}));
  }
}

// A named pipe that nobody writes to: opening it does not wait, and Stop ends
// the worker's wait for its data; the window goes on answering meanwhile.
TEST_F(Runs, StopEndsTheWaitForAPipeWithoutAWriter) {
  std::string old_file = folder.write("old.txt", "a\n");
  std::string fifo = folder.file("pipe");
  // The pipe and the old file are made once and used by every round, so they must outlive the
  // TearDown and SetUp at the end of the loop.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (USHORT type : {IDM_ASCII, IDM_HEX, IDM_CHECKSUM}) {
    SCOPED_TRACE(type);
    ProgramRun run;
    // Here the running state may be checked in a step of its own: with no writer the worker cannot
    // finish before Stop, however often the loop turns.
    run.choose(type)
        .choose_now(IDM_COMPARE)
        .act([] { EXPECT_EQ(controls(), kRunning); })
        .choose_now(IDM_STOP)
        .wait_for_run_end()
        .act([&] { EXPECT_TRUE(boxes().empty()); })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, fifo}), 0);
    // Called by hand so that each type starts from a fresh fixture, with no boxes or settings from
    // the round before. The last SetUp pairs with the TearDown the test framework calls itself.
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace program_test
