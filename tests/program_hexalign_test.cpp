// Align Inserted Bytes in the whole program: the menu item and its setting,
// and the hex view, status bar, navigation and printing of an aligned run.
#include "program_harness.h"

#include "pm/container.h"
#include "shell/navigation.h"

#include <cstdio>

namespace program_test {
namespace {

using ProgramHexAlign = ProgramTest;

// Drives whole hex comparisons with Align Inserted Bytes and checks the setting, the rows,
// navigation, Find, Copy and printing. Pair supplies files with one insertion and one change, so
// an aligned run gives two rows: row 0 the insertion, row 1 the change. Steps and dialog handlers
// work on locals captured by reference, and most checks follow once run() has returned.
// IDM_ALIGN_HEX is a toggle that starts off in a new profile, so a test chooses it once to align
// and again to go back to plain hex.
TEST_F(ProgramHexAlign, TheItemTogglesItsMarkAndTheSettingWhichIsKeptForTheNextStart) {
  ProgramRun first;
  first.act([] { EXPECT_FALSE(checked(IDM_ALIGN_HEX)); })
      .choose(IDM_ALIGN_HEX)
      .act([] {
        EXPECT_TRUE(checked(IDM_ALIGN_HEX));
        EXPECT_EQ(program().settings.align_hex, 1u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(first.run({}), 0);

  // A second start within the same test uses the same profile file, so the 1 it finds at its first
  // idle was stored by the first run.
  ProgramRun second;
  second.act([] { EXPECT_EQ(program().settings.align_hex, 1u); })
      .choose(IDM_ALIGN_HEX)
      .act([] {
        EXPECT_FALSE(checked(IDM_ALIGN_HEX));
        EXPECT_EQ(program().settings.align_hex, 0u);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(second.run({}), 0);
}

std::string status() { return text_of(window().hwnd_status); }

// Row the container has selected; the tests read it after a navigation command to see where that
// command landed.
size_t selected_row() {
  return static_cast<size_t>(
      WinSendMsg(window().hwnd_container, CM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 128 letters; the new file has "ABC" inserted at 0x25 and the letter at
// 0x60 changed.
struct Pair {
  std::string old_bytes, new_bytes;
  Pair() {
    // Steps of 7 through 26 letters make neighbours differ and repeat only after 26 bytes. All are
    // lower case, so neither "ABC" nor '#' can match a byte of the old file.
    for (int i = 0; i < 128; ++i) old_bytes += static_cast<char>('a' + (i * 7) % 26);
    new_bytes = old_bytes.substr(0, 0x25) + "ABC" + old_bytes.substr(0x25);
    // The insertion lies before this byte, so old offset 0x60 is new offset 0x63.
    new_bytes[0x60 + 3] = '#';
  }
};

TEST_F(ProgramHexAlign, ARunShowsEachDifferenceWithBothOffsetsCountsItsBytesStepsByF8AndPrintsAsBatchModeWrites) {
  const Pair pair;
  const std::string old_file = folder.write("old.bin", pair.old_bytes);
  const std::string new_file = folder.write("new.bin", pair.new_bytes);
  const std::string printer = folder.file("printer.txt");
  // Names the file that printing writes to, for this process and for the batch command started
  // below; the old value comes back when the test ends.
  ScopedEnv printerEnv("VELDRIFT_PRINTER", &printer);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::uint16_t> marks;
  std::string said;
  std::vector<size_t> steps;
  std::vector<ULONG>& alarms = pm::headless::driver().alarms;
  size_t alarms_at_end = 0;
  std::string typed, copied;
  ProgramRun run;
  // Answers each Go to Offset dialog with whatever typed holds at that moment, so a step must set
  // typed before it gives the command. Over aligned rows this button is labelled Old File, so the
  // offsets count in the old file.
  run.on_dialog(IDD_GOTO_OFFSET, [&](HWND dlg) {
    WinSetWindowText(WinWindowFromID(dlg, IDC_OFFSET_ENTRY), typed.c_str());
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OFFSET_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  run.choose(IDM_HEX)
      .choose(IDM_ALIGN_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        auto* cnr = pm::window(window().hwnd_container)->as<pm::ContainerData>();
        // If this fails, the step ends with rows empty, and the size check after the run stops the
        // test before it indexes them.
        ASSERT_NE(cnr->source, nullptr);
        for (size_t row = 0; row < cnr->source->rowCount(); ++row) {
          std::vector<std::string> columns;
          for (size_t column = 0; column < 5; ++column) columns.push_back(cnr->source->rowText(row, column));
          rows.push_back(columns);
          marks.push_back(cnr->source->differingBytes(row));
        }
        // Taken before any navigation, so the text is the one the run's end left.
        said = status();
      })
      .choose_now(IDM_NEXT_DIFFERENCE)
      .act([&] { steps.push_back(selected_row()); })
      .choose_now(IDM_NEXT_DIFFERENCE)
      .act([&] { steps.push_back(selected_row()); })
      .act([&] { alarms.clear(); })
      .choose_now(IDM_NEXT_DIFFERENCE)
      .act([&] {
        steps.push_back(selected_row());
        // The list was cleared just before this third F8, so the count belongs to that command
        // alone. It is copied because later steps could add alarms.
        alarms_at_end = alarms.size();
      })
      .choose_now(IDM_PREVIOUS_DIFFERENCE)
      .act([&] { steps.push_back(selected_row()); })
      .choose(IDM_PRINT)
      .act([&] {
        // Offset 60 is the changed byte itself, row 1. Offset 24 lies one byte before the
        // insertion at 0x25, so the search goes forward to row 0.
        typed = "60";
        ProgramRun::handle_now(IDM_GOTO_OFFSET);
        steps.push_back(selected_row());
        typed = "24";
        ProgramRun::handle_now(IDM_GOTO_OFFSET);
        steps.push_back(selected_row());
        // Moves from row 0 to row 1, so Copy takes the changed row; the batch comparison at the
        // end depends on that.
        ProgramRun::handle_now(IDM_NEXT_DIFFERENCE);
        ProgramRun::handle_now(IDM_COPY);
        copied = pm::headless::driver().clipboardText();
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);

  // Each cell stacks two lines. The insertion has no old offset, hence six blanks over 000025. Hex
  // digits stand upright, high over low, in 16 places: "ABC" is 41 42 43, so 444 over 123, each
  // padded with 13 blanks.
  const std::vector<std::vector<std::string>> expected = {
      {"      \n000025", std::string(33, ' ').replace(16, 1, "\n"), "",
       "444" + std::string(13, ' ') + "\n123" + std::string(13, ' '), "ABC"},
      {"000060\n000063", "6" + std::string(15, ' ') + "\n" + "e" + std::string(15, ' '),
       std::string(1, pair.old_bytes[0x60]), "2" + std::string(15, ' ') + "\n" + "3" + std::string(15, ' '), "#"},
  };
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], expected[0]);
  EXPECT_EQ(rows[1][0], expected[1][0]);
  EXPECT_EQ(rows[1][2], expected[1][2]);
  EXPECT_EQ(rows[1][4], expected[1][4]);
  // One bit for each differing byte, lowest bit first: three inserted bytes give 0x7, one changed
  // byte gives 0x1.
  EXPECT_EQ(marks, (std::vector<std::uint16_t>{0x7, 0x1}));
  EXPECT_NE(said.find("2 differences: 0 bytes deleted, 3 inserted, 1 changed"), std::string::npos) << said;
  // F8 twice, once more at the end, Shift+F8; Go to Offset 0x60 and 0x24.
  EXPECT_EQ(steps, (std::vector<size_t>{0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(alarms_at_end, 1u);

  // Window and batch mode print to the same file, so the window's output must be read and the file
  // removed before the batch command runs.
  const std::string window_printout = read_all(printer);
  std::filesystem::remove(printer);
  const std::string command = "VELDRIFT_PRINTER='" + printer + "' '" + VELDRIFT_EXECUTABLE +
                              "' --batch --print --align '" + old_file + "' '" + new_file + "' hex";
  // system() returns a wait status with the exit status in its second byte: 256 >> 8 is 1.
  EXPECT_EQ(std::system(command.c_str()) >> 8, 1);
  const std::string batch_printout = read_all(printer);
  // Headers count in decimal: 0x25 is 37, with 0 old bytes and 3 new; 0x60 and 0x63 are 96 and 99.
  EXPECT_NE(batch_printout.find("@@ -37,0 +37,3 @@"), std::string::npos) << batch_printout;
  EXPECT_NE(batch_printout.find("@@ -96,1 +99,1 @@"), std::string::npos) << batch_printout;
  EXPECT_EQ(window_printout, batch_printout);

  // Copy gives the row as batch mode writes it.
  std::string written;
  FILE* batch = popen(("'" + std::string(VELDRIFT_EXECUTABLE) + "' --batch --align '" + old_file + "' '" + new_file +
                       "' hex")
                          .c_str(),
                      "r");
  ASSERT_NE(batch, nullptr);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, batch)) > 0;) written.append(buffer, n);
  pclose(batch);
  const std::string line = "@@ -96,1 +99,1 @@\n";
  const size_t at = written.find(line);
  ASSERT_NE(at, std::string::npos) << written;
  // The changed row is the last one written, so everything after its header line is that row. Copy
  // leaves the header itself out.
  EXPECT_EQ(copied, written.substr(at + line.size()));
}

// Over aligned rows Go to Offset takes an offset in the file the person picks
// (Old File or New File), and Find searches the rows as they are copied.
TEST_F(ProgramHexAlign, GoToOffsetTakesAnOffsetInEitherFileAndFindSearchesTheRows) {
  const Pair pair;
  const std::string old_file = folder.write("old.bin", pair.old_bytes);
  const std::string new_file = folder.write("new.bin", pair.new_bytes);
  struct Go {
    const char* offset;
    bool new_file;
    size_t row;  // ROW_NONE: a message says there is none
  };
  // The insertion stands at 0x25 of both files, 3 bytes of the new; the
  // changed letter at 0x60 of the old file and 0x63 of the new.
  const Go goes[] = {{"63", true, 1}, {"26", true, 0}, {"26", false, 1}, {"60", false, 1},
                     {"25", false, 0}, {"64", true, ROW_NONE}, {"0", true, 0}};
  // The row being tried, shared by the loop that advances it and the dialog handler that reads it.
  // For example, 26 in the new file falls within the inserted bytes 0x25 to 0x27, row 0; 26 in the
  // old file is past the insertion, so row 1 comes next.
  const Go* going = goes;
  std::vector<size_t> reached;
  std::vector<bool> new_file_offered;
  std::vector<std::string> okay_texts;
  std::vector<size_t> found;
  std::string looked_for;
  ProgramRun run;
  run.on_dialog(IDD_GOTO_OFFSET, [&](HWND dlg) {
    new_file_offered.push_back(WinIsWindowVisible(WinWindowFromID(dlg, IDC_OFFSET_NEW_FILE)));
    okay_texts.push_back(text_of(WinWindowFromID(dlg, IDC_OFFSET_OKAY)));
    WinSetWindowText(WinWindowFromID(dlg, IDC_OFFSET_ENTRY), going->offset);
    const ULONG button = going->new_file ? IDC_OFFSET_NEW_FILE : IDC_OFFSET_OKAY;
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(button), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  run.on_dialog(IDD_FIND, [&](HWND dlg) {
    WinSetWindowText(WinWindowFromID(dlg, IDC_FIND_ENTRY), looked_for.c_str());
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_FIND_OKAY), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  run.choose(IDM_HEX)
      .choose(IDM_ALIGN_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        for (; going != std::end(goes); ++going) {
          const size_t before = boxes().size();
          ProgramRun::handle_now(IDM_GOTO_OFFSET);
          // A new message box means that nothing was reached; the selection is not read then,
          // since it would still show some row.
          reached.push_back(boxes().size() > before ? ROW_NONE : selected_row());
        }
        // The new side's characters of the changed row, then the inserted
        // bytes' digits (from the changed row on, the search wraps), then nothing.
        for (const char* text : {"#", "41 42 43", "no such text"}) {
          looked_for = text;
          const size_t before = boxes().size();
          ProgramRun::handle_now(IDM_FIND);
          found.push_back(boxes().size() > before ? ROW_NONE : selected_row());
        }
      })
      .choose(IDM_ALIGN_HEX)
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        // The loop left going at the end of the array, where the dialog handler must not read.
        // This last dialog is opened only to record its buttons.
        going = goes;
        ProgramRun::handle_now(IDM_GOTO_OFFSET);
      })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);

  std::vector<size_t> expected;
  for (const Go& go : goes) expected.push_back(go.row);
  EXPECT_EQ(reached, expected);
  ASSERT_FALSE(boxes().empty());
  // The first box comes from offset 64 in the new file, one past the last difference at 0x63. The
  // box for the failed Find comes later.
  EXPECT_EQ(boxes()[0].text, "No reported row lies at or after offset 64 of the new file.");
  EXPECT_EQ(found, (std::vector<size_t>{1, 0, ROW_NONE}));
  // Plain hex keeps its one Okay.
  ASSERT_EQ(new_file_offered.size(), std::size(goes) + 1);
  EXPECT_TRUE(new_file_offered.front());
  EXPECT_EQ(okay_texts.front(), "~Old File");
  EXPECT_FALSE(new_file_offered.back());
  EXPECT_EQ(okay_texts.back(), "~Okay");
}

}  // namespace
}  // namespace program_test
