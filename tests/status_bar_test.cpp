// The status bar under the results, and the counts and progress the result
// store keeps for it; the tab width in the text view.
#include "engine_fixture.h"
#include "program_harness.h"

#include "engine/checksum.h"
#include "shell/resultviews.h"
#include "shell/setting_dialogs.h"
#include "shell/statusbar.h"

#include <sys/stat.h>

#include <regex>

namespace {

// ------------------------------------------------------------ the store

TEST(ResultCounts, TextCountsFollowTheBlocksOverRunsUntilClearedAndTheOldFileIsWalkedToItsEnd) {
  engine::TextResults results;
  std::atomic<bool> stop{false};
  engine::TextOptions show_all;
  show_all.show_all = true;
  // Every run goes into the same store, and nothing is cleared between runs. The counts therefore
  // add up, while the walked bytes start over: after the second run they must equal the two bytes
  // of its old file, not the six of both runs together.
  auto run = [&](const std::string& old_bytes, const std::string& new_bytes) {
    auto old_image = engine_test::image_of(old_bytes);
    auto new_image = engine_test::image_of(new_bytes);
    results.begin_run(old_image, new_image);
    engine::TextWriter out(results);
    engine::compare_text(*old_image, *new_image, show_all, stop, out);
    EXPECT_EQ(results.progress().walked(), old_bytes.size());
  };
  // The first run finds a equal and b deleted, the second finds a equal and c and d inserted.
  // Together that makes 1 deleted, 2 inserted and 2 equal. Equal lines are there to count because
  // the options ask for all lines to be shown.
  run("a\nb\n", "a\n");
  run("a\n", "a\nc\nd\n");
  const engine::TextResults::Counts counts = results.counts();
  EXPECT_EQ(counts.deleted, 1u);
  EXPECT_EQ(counts.inserted, 2u);
  EXPECT_EQ(counts.equal, 2u);
  results.clear();
  EXPECT_EQ(results.counts().deleted + results.counts().inserted + results.counts().equal, 0u);
}

// Bytes differ by value in full rows (counted word by word) and by presence
// where one file ends first.
TEST(ResultCounts, HexCountsEveryDifferingByteIncludingThoseOnlyOneFileHas) {
  engine_test::TempDir dir;
  // A row covers 16 bytes. The first differs at offsets 3 and 9, one in each half of eight bytes.
  // In the second every byte differs, as 0x90 to 0x9F stand against 'a'. The third has offsets 34
  // and 35 in the old file only, since the files are 36 and 34 bytes long.
  std::string new_bytes(34, 'a');
  new_bytes[3] = 'b';
  new_bytes[9] = 'c';
  for (int i = 16; i < 32; ++i) new_bytes[i] = static_cast<char>(0x80 + i);
  const std::string old_path = dir.write("old.bin", std::string(36, 'a'));
  const std::string new_path = dir.write("new.bin", new_bytes);
  std::atomic<bool> stop{false};
  engine::InputFile old_file(old_path, stop), new_file(new_path, stop);
  engine::HexResults results;
  engine::HexWriter out(results);
  engine::compare_hex(old_file, new_file, {}, stop, out);
  EXPECT_EQ(results.size(), 3u);
  EXPECT_EQ(results.differing_bytes(), 2u + 16u + 2u);
  // Progress is measured on the old file, so it ends at 36 although the new file stops at 34.
  EXPECT_EQ(results.progress().walked(), 36u);
  results.clear();
  EXPECT_EQ(results.differing_bytes(), 0u);
}

TEST(ResultCounts, TheChecksumPublishesTheOldFileReadSoFar) {
  engine_test::TempDir dir;
  // The new file ends after one byte, yet the old file must be read and counted to its last byte.
  const std::string old_path = dir.write("old.bin", std::string(700 * 1024, 'a'));
  const std::string new_path = dir.write("new.bin", "b");
  std::atomic<bool> stop{false};
  engine::InputFile old_file(old_path, stop), new_file(new_path, stop);
  engine::Progress walked;
  engine::checksum_files(old_file, new_file, stop, &walked);
  EXPECT_EQ(walked.walked(), 700u * 1024);
}

// ------------------------------------------------------------ the texts

TEST(StatusText, SaysStateFindingsAndTime) {
  struct Case {
    StatusFacts facts;
    const char* expected;
  };
  // Gives every case the same time, so 0.4213 appears as 0.42 s wherever a case does not set its
  // own. The two that do cover the other forms: 12.34 is cut to 12.3 s, and 75 becomes 1 min 15 s.
  auto facts = [](RunState state, CompareType type) {
    StatusFacts f;
    f.state = state;
    f.type = type;
    f.seconds = 0.4213;
    return f;
  };
  StatusFacts text = facts(RunState::done, CompareType::text);
  text.deleted = 12;
  text.inserted = 7;
  text.equal = 30;
  // The copied facts already hold 30 equal lines. The text leaves that figure out until show_all
  // is set.
  StatusFacts show_all = text;
  show_all.show_all = true;
  // With a count of one the noun turns singular, and the zero for inserted lines is still written
  // out.
  StatusFacts one_line = facts(RunState::stopped, CompareType::text);
  one_line.deleted = 1;
  StatusFacts comparing = text;
  comparing.state = RunState::comparing;
  comparing.percent = 42;
  comparing.seconds = 12.34;
  StatusFacts hex = facts(RunState::done, CompareType::hex);
  hex.rows = 5;
  hex.differing_bytes = 37;
  StatusFacts one_row = hex;
  one_row.rows = 1;
  one_row.differing_bytes = 1;
  one_row.seconds = 75;
  StatusFacts sums_equal = facts(RunState::done, CompareType::checksum);
  sums_equal.sums_equal = true;
  // No percent is set here, so the text says Comparing without a share. A checksum run has no
  // findings to give before its end either, which leaves only the time.
  StatusFacts summing = facts(RunState::comparing, CompareType::checksum);
  // The facts carry a time here too, but a failed run shows only its reason.
  StatusFacts failed = facts(RunState::failed, CompareType::hex);
  failed.failure = "Unable to open New File";
  StatusFacts blanks = text;
  blanks.blank_lines_passed = 3;
  StatusFacts one_blank = one_line;
  one_blank.blank_lines_passed = 1;
  StatusFacts moved = text;
  moved.moved_blocks = 2;
  StatusFacts forms = text;
  forms.old_form = engine::TextForm{engine::Encoding::utf16le, engine::LineEnds::crlf};
  forms.new_form = engine::TextForm{engine::Encoding::utf8, engine::LineEnds::lf};
  StatusFacts latin1 = forms;
  latin1.old_form = engine::TextForm{engine::Encoding::latin1, engine::LineEnds::mixed};
  latin1.new_form = engine::TextForm{engine::Encoding::utf8_marked, engine::LineEnds::none};
  // Of the three replacements counted, one is the odd last byte, which the flag reports. The text
  // therefore speaks of 2 unpaired surrogates and names the last byte separately. Only the new
  // file is damaged, so only that one gets a remark.
  StatusFacts damaged = forms;
  damaged.new_form = engine::TextForm{engine::Encoding::utf16be, engine::LineEnds::lf, 3, true};
  StatusFacts hex_forms = hex;  // hex never decodes: nothing to tell
  hex_forms.old_form = hex_forms.new_form = forms.old_form;
  const std::vector<Case> cases = {
      {text, "Done \u2014 12 lines deleted, 7 inserted \u2014 0.42 s"},
      {forms, "Done \u2014 12 lines deleted, 7 inserted \u2014 Old: UTF-16LE, CR LF; New: UTF-8, LF \u2014 0.42 s"},
      {latin1,
       "Done \u2014 12 lines deleted, 7 inserted \u2014 Old: Latin-1, mixed; New: UTF-8 with mark, no line end "
       "\u2014 0.42 s"},
      {damaged,
       "Done \u2014 12 lines deleted, 7 inserted \u2014 Old: UTF-16LE, CR LF; New: UTF-16BE, LF \u2014 New File: 2 "
       "unpaired UTF-16 surrogates shown as U+FFFD; UTF-16 with an odd number of bytes: the last byte is shown as "
       "U+FFFD \u2014 0.42 s"},
      {hex_forms, "Done \u2014 5 rows reported, 37 bytes differ \u2014 0.42 s"},
      {show_all, "Done \u2014 12 lines deleted, 7 inserted, 30 equal \u2014 0.42 s"},
      {one_line, "Stopped \u2014 1 line deleted, 0 inserted \u2014 0.42 s"},
      {comparing, "Comparing 42% \u2014 12 lines deleted, 7 inserted \u2014 12.3 s"},
      {hex, "Done \u2014 5 rows reported, 37 bytes differ \u2014 0.42 s"},
      {one_row, "Done \u2014 1 row reported, 1 byte differs \u2014 1 min 15 s"},
      {sums_equal, "Done \u2014 checksums equal \u2014 0.42 s"},
      {facts(RunState::done, CompareType::checksum), "Done \u2014 checksums differ \u2014 0.42 s"},
      {summing, "Comparing \u2014 0.42 s"},
      {failed, "Failed \u2014 Unable to open New File"},
      {blanks, "Done \u2014 12 lines deleted, 7 inserted, 3 blank lines passed over \u2014 0.42 s"},
      {one_blank, "Stopped \u2014 1 line deleted, 0 inserted, 1 blank line passed over \u2014 0.42 s"},
      {moved, "Done \u2014 12 lines deleted, 7 inserted, 2 blocks moved \u2014 0.42 s"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_text(c.facts), c.expected);
}

TEST(TabWidth, EachTabReachesTheNextMultipleOfTheWidth) {
  struct Case {
    const char* text;
    unsigned width;
    const char* shown;
  };
  // A tab always moves on by at least one column. With width 4, the tab after abcd stands on a
  // stop already and runs to column 8, giving four spaces. With width 3, the first tab after ab
  // fills one column and the second three, which makes four spaces before x. Width 0 leaves the
  // tab byte in place.
  const std::vector<Case> cases = {
      {"a\tb", 0, "a\tb"},
      {"a\tb", 1, "a b"},
      {"a\tb", 4, "a   b"},
      {"\tx", 4, "    x"},
      {"abcd\tx", 4, "abcd    x"},
      {"ab\t\tx", 3, "ab    x"},
      {"a\tb\tc", 10, "a         b         c"},
      {"\xC3\xA9\tx", 4, "\xC3\xA9   x"},  // one column for a character of two bytes
      {"x\t", 2, "x "},
      {"no tabs", 8, "no tabs"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_tabs(c.text, c.width), c.shown) << c.text << " / " << c.width;
}

}  // namespace

namespace program_test {
namespace {

std::string status() { return text_of(window().hwnd_status); }

// The text up to the time, which the clock decides; the time must be there.
std::string without_time(const std::string& text) {
  // The dash before the time belongs to the match, so cutting there leaves no separator behind.
  // The pattern takes seconds with a decimal part only; a time told in minutes would count as
  // missing.
  static const std::regex time(" \u2014 [0-9]+\\.[0-9]{1,2} s$");
  std::smatch m;
  // The mark makes the comparison in the caller fail and print the whole text, so a lost time
  // cannot pass unnoticed.
  if (!std::regex_search(text, m, time)) return "(no time) " + text;
  return text.substr(0, static_cast<size_t>(m.position(0)));
}

class StatusBarRuns : public ProgramTest {};

TEST_F(StatusBarRuns, EachTypeEndsDoneWithItsCountsAndTheTimeTaken) {
  // The choices are menu commands given before Compare. With none, the program compares as text.
  struct Case {
    const char* what;
    std::vector<USHORT> choices;
    std::string old_bytes, new_bytes;
    const char* expected;
  };
  // The UTF-16 bytes need their length given, because the literal holds zero bytes: two for the
  // mark and two for each of three characters make 8. The literal is split because the a would
  // otherwise be read as part of the hex escape. In the blank line case each file has one blank
  // line, hence 2 passed over. In the hex case offset 17 differs and offsets 18 and 19 exist in
  // the old file only, hence 3 bytes in one row.
  const std::vector<Case> cases = {
      {"text", {}, "same\nold only\nsame too\n", "same\nsame too\nnew only\n",
       "Done \u2014 1 line deleted, 1 inserted \u2014 Old: UTF-8, LF; New: UTF-8, LF"},
      {"text, UTF-16 against UTF-8", {}, std::string("\xFF\xFE" "a\0\r\0\n\0", 8), "a\n",
       "Done \u2014 1 line deleted, 1 inserted \u2014 Old: UTF-16LE, CR LF; New: UTF-8, LF"},
      {"text, blank lines passed over", {}, "a\n\nb\n", "\na\nb\nc\n",
       "Done \u2014 0 lines deleted, 1 inserted, 2 blank lines passed over \u2014 Old: UTF-8, LF; New: UTF-8, LF"},
      {"text, all shown", {IDM_ASCII_SHOWALL}, "same\nold only\nsame too\n", "same\nsame too\nnew only\n",
       "Done \u2014 1 line deleted, 1 inserted, 2 equal \u2014 Old: UTF-8, LF; New: UTF-8, LF"},

      {"hex", {IDM_HEX}, std::string(20, 'a'), std::string(16, 'a') + "ab",
       "Done \u2014 1 row reported, 3 bytes differ"},
      {"checksum, differ", {IDM_CHECKSUM}, "abc", "abd", "Done \u2014 checksums differ"},
      {"checksum, equal", {IDM_CHECKSUM}, "abc", "abc", "Done \u2014 checksums equal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::resetForTests();
    const std::string old_file = folder.write("old", c.old_bytes), new_file = folder.write("new", c.new_bytes);
    std::string shown;
    // The steps are only queued here and carried out by run(), which gets the file names. Their
    // lambdas hold references to locals, so those must live until run() returns.
    ProgramRun run;
    run.act([] { EXPECT_EQ(status(), ""); });
    for (USHORT id : c.choices) run.choose(id);
    // The bar is read after the run has ended and before Exit, while its window is still there.
    run.choose(IDM_COMPARE).wait_for_run_end().act([&] { shown = status(); }).choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, new_file}), 0);
    EXPECT_EQ(without_time(shown), c.expected);
  }
}

// A pipe nobody writes to keeps the run going: the bar says so, its clock goes
// on without any result arriving, and Stop ends it.
TEST_F(StatusBarRuns, DuringARunTheBarSaysComparingFollowsTheClockAndStopSaysStopped) {
  struct Case {
    USHORT type;
    bool old_is_pipe;  // a pipe cannot tell its length: no share to show
    const char* running;
    const char* stopped;
  };
  // The text and hex cases read a regular old file against the pipe. Its length is known but
  // nothing has been compared yet, so the share stands at 0%. The checksum case reads the pipe as
  // both files and shows neither share nor figures.
  const std::vector<Case> cases = {
      {IDM_ASCII, false, "Comparing 0% \u2014 0 lines deleted, 0 inserted",
       "Stopped \u2014 0 lines deleted, 0 inserted"},
      {IDM_HEX, false, "Comparing 0% \u2014 0 rows reported, 0 bytes differ",
       "Stopped \u2014 0 rows reported, 0 bytes differ"},
      {IDM_CHECKSUM, true, "Comparing", "Stopped"},
  };
  const std::string old_file = folder.write("old.txt", "a\n");
  const std::string fifo = folder.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    pm::resetForTests();
    std::string first, stopped;
    ProgramRun run;
    run.choose(c.type)
        .choose_now(IDM_COMPARE)
        .act([&] {
          // This keeps the time as well, so that the wait that follows can end on a change of the
          // clock alone. The check after the wait cuts the time off and finds the same words as
          // before, which proves that nothing but the time has moved.
          first = status();
          EXPECT_EQ(without_time(first), c.running);
        })
        .wait_until([&] { return status() != first; }, "the clock in the bar to move")
        .act([&] { EXPECT_EQ(without_time(status()), c.running); })
        .choose_now(IDM_STOP)
        .wait_for_run_end()
        .act([&] { stopped = status(); })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({c.old_is_pipe ? fifo : old_file, fifo}), 0);
    // The stopped text drops the percentage but keeps the figures reached so far, here all zero.
    EXPECT_EQ(without_time(stopped), c.stopped);
  }
}

// A run that cannot start says why, never "Comparing".
TEST_F(StatusBarRuns, ARunThatCannotStartLeavesFailedWithTheReason) {
  struct Case {
    const char* what;
    bool old_missing, new_missing, no_thread;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"old file missing", true, false, false, "Failed \u2014 Unable to open Old File"},
      {"new file missing", false, true, false, "Failed \u2014 Unable to open New File"},
      {"no thread to be had", false, false, true, "Failed \u2014 The comparison could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pm::resetForTests();
    // For a missing file only a path is made and nothing is written there, so opening it fails.
    const std::string old_file = c.old_missing ? folder.file("missing-old") : folder.write("old.txt", "a\n");
    const std::string new_file = c.new_missing ? folder.file("missing-new") : folder.write("new.txt", "b\n");
    std::string shown;
    ProgramRun run;
    // Threads are refused from within a step, after the reset at the top of the loop, and allowed
    // again as soon as the bar has been read. No run starts in these cases, so the script waits
    // for the message box instead of a run's end.
    run.act([&] { pm::refuseThreadsForTests(c.no_thread); })
        .choose(IDM_COMPARE)
        .wait_until([&] { return !boxes().empty(); }, "the box that tells")
        .act([&] {
          shown = status();
          pm::refuseThreadsForTests(false);
        })
        .choose(IDM_EXIT);
    EXPECT_EQ(run.run({old_file, new_file}), 0);
    // The text is compared whole, since a failure shows no time that would have to be cut off.
    EXPECT_EQ(shown, c.expected);
  }
}

// Refresh empties the figures of the results it empties, and only those.
TEST_F(StatusBarRuns, RefreshClearsTheFiguresOfTheResultsItEmpties) {
  const std::string old_file = folder.write("old.txt", "a\n"), new_file = folder.write("new.txt", "b\n");
  std::string after_text_run;
  ProgramRun run;
  // Refresh under Hex leaves the text figures alone, down to the time, so the whole text is
  // compared. Refresh under text then empties the bar. The last run must show 1 and 1 again; 2 and
  // 2 would mean that the old counts had survived.
  run.choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] { after_text_run = status(); })
      .choose(IDM_HEX)
      .choose(IDM_REFRESH)
      .act([&] { EXPECT_EQ(status(), after_text_run); })
      .choose(IDM_ASCII)
      .choose(IDM_REFRESH)
      .act([] { EXPECT_EQ(status(), ""); })
      .choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { EXPECT_EQ(without_time(status()), "Done \u2014 1 line deleted, 1 inserted \u2014 Old: UTF-8, LF; New: UTF-8, LF"); })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  EXPECT_EQ(without_time(after_text_run), "Done \u2014 1 line deleted, 1 inserted \u2014 Old: UTF-8, LF; New: UTF-8, LF");
}

// The view lays tabs out at the width set; the list's item text, and so the
// printout, keeps the tab byte.
TEST_F(StatusBarRuns, TheTextViewShowsTabsAtTheWidthSetAndThePrintoutKeepsThem) {
  const std::string old_file = folder.write("old.txt", "a\tb\n"), new_file = folder.write("new.txt", "");
  const std::string printer = folder.file("printer.txt");
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  // The dialog handler reads this variable each time the dialog opens, so changing it between two
  // choices of the menu item sets the next width.
  const char* width = "4";
  // Reads the row as the view draws it, whereas list_items() gives the stored item text. The test
  // needs both to tell layout from content.
  auto shown = [] { return pm::window(window().hwnd_lb)->as<pm::ListBoxData>()->shownText(0); };
  auto reshapes = [] { return pm::window(window().hwnd_lb)->as<pm::ListBoxData>()->reshapes; };
  std::uint64_t before = 0;
  ProgramRun run;
  // Fills in the width and presses OK for every tab dialog of the run. The command is posted, so
  // it is handled only after this handler has returned.
  run.on_dialog(IDD_TABS, [&](HWND dlg) {
       WinSetWindowText(WinWindowFromID(dlg, IDC_TABS_SPIN), width);
       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(IDC_TABS_OKAY)),
                  MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
     })
      .choose(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        EXPECT_EQ(shown(), "Del(#0000) a\tb ") << "width 0: tabs as they are";
        before = reshapes();
      })
      .choose(IDM_TABS)
      .act([&] {
        EXPECT_GT(reshapes(), before) << "a new width redraws the view";
        // Tab stops count from the start of the file's line, not from the start of the row. The a
        // stands in column 0 and the tab reaches column 4, which gives three spaces. Counted with
        // the 11 columns of the prefix it would be four.
        EXPECT_EQ(shown(), "Del(#0000) a   b ");
        EXPECT_EQ(list_items(), std::vector<std::string>{"Del(#0000) a\tb "});
        width = "10";
      })
      .choose(IDM_TABS)
      .act([&] {
        EXPECT_EQ(shown(), "Del(#0000) a         b ");
        // A stored width beyond the dialog's range is shown as its largest.
        program().settings.tab_cnt = 60000;
        EXPECT_EQ(shown(), "Del(#0000) a         b ");
        // The printout is made with a width other than 0, so the tab byte found in it cannot be
        // there merely because tabs were left alone.
        program().settings.tab_cnt = 4;
      })
      .choose(IDM_PRINT)
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);
  // Opened as binary so that the carriage return and line feed ending each printed line can be
  // checked byte for byte.
  std::ifstream in(printer, std::ios::binary);
  const std::string printed(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(printed.find("Del(#0000) a\tb \r\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace program_test
