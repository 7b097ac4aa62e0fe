// File > Print: the exact bytes that reach the printer device, here a file
// named by VELDRIFT_PRINTER, formatted from the results (no list box needed),
// and what the user is told when there is no device.
#include "engine/resultstore.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "shell/printing.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The main window only has to exist, so that message boxes have an owner the tests can check.
MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// Reads in binary, since the tests compare carriage returns and line feeds exactly. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up a Program by hand, with a main window, two file names and a printer that is a file, so
// that print_lb and print_hex can run without the rest of the shell.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "PrintTestMain", plain_proc, 0, 0);
    MainWindow& w = program.window;
    w.hwndmain = WinCreateWindow(HWND_DESKTOP, "PrintTestMain", "Veldrift", 0, 0, 0, 100, 100, 0, HWND_TOP, 300,
                                 nullptr, nullptr);
    std::strcpy(program.names.sz_OldFileName_EF, "OLD.TXT");
    std::strcpy(program.names.sz_NewFileName_EF, "NEW.TXT");
    // The test's name is part of the path, so two tests do not share an output file; one left by
    // an earlier run is removed before printing.
    output = std::filesystem::path(::testing::TempDir()) /
             (std::string("veldrift-print-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(output);
    setenv("VELDRIFT_PRINTER", output.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELDRIFT_PRINTER");
    std::filesystem::remove(output);
    pm::resetForTests();
  }
  struct Item {
    engine::ReportKind kind;
    std::uint32_t line;
    std::string text;
  };
  // The items as one run's reports, their lines in an image of their own, as
  // a text comparison leaves them in the results.
  void addReports(const std::vector<Item>& items) {
    // Lays the texts one after another, each ended by a zero byte, and notes where each begins
    // before adding it: "ab" and "c" get the offsets 0 and 3.
    std::string bytes;
    std::vector<engine::TextReport> reports;
    for (const Item& item : items) {
      engine::TextReport report{};
      report.offset = bytes.size();
      report.kind = static_cast<std::uint64_t>(item.kind);
      // Both line numbers are filled in, so an item prints the same number whatever its kind.
      report.old_line = report.new_line = item.line;
      reports.push_back(report);
      bytes += item.text + '\0';
    }
    auto image = std::make_shared<engine::Image>();
    // Two bytes more than the texts: a line feed behind them and the zero that c_str adds. length
    // below leaves both out.
    image->bytes.reset(static_cast<char*>(std::malloc(bytes.size() + 2)));
    std::memcpy(image->start(), (bytes + "\n").c_str(), bytes.size() + 2);
    image->length = bytes.size();
    // The same image serves as old and new file, so an offset finds its text whichever side the
    // report's kind refers to. The reports can be appended only after the run has begun.
    program.results.text.begin_run(image, image);
    program.results.text.append(reports.data(), reports.size());
  }
  // What every printout starts with while the names are those from SetUp.
  const std::string headers = "Old File: OLD.TXT\r\nNew File: NEW.TXT\r\n";
  std::filesystem::path output;
  Program program;
};

// A name taken as typed prints as loading leaves it, as batch mode prints it.
TEST_F(Printing, TheHeaderShowsTheNamesUpperCasedAsBatchModeDoes) {
  std::strcpy(program.names.sz_OldFileName_EF, "/tmp/Old.txt");
  std::strcpy(program.names.sz_NewFileName_EF, "new.TXT");
  print_lb(program);
  EXPECT_EQ(readFile(output), "Old File: /TMP/OLD.TXT\r\nNew File: NEW.TXT\r\n");
}

TEST_F(Printing, EmptyTextResultPrintsTheTwoHeaderLinesOnly) {
  print_lb(program);
  EXPECT_EQ(readFile(output), headers);
  // An empty result is a valid printout, so the user must not be told of an error.
  EXPECT_TRUE(pm::headless::driver().messageBoxes.empty());
}

TEST_F(Printing, TextItemsPrintWholeWithTheirFinalSpaceFollowedByCrLfCr) {
  // The tab must come out as a tab, and the % sign would go wrong if the text were ever used as a
  // format string.
  addReports({{engine::ReportKind::deleted, 0, "first line"},
              {engine::ReportKind::inserted, 3, "tab\there, and a % sign"}});
  print_lb(program);
  // Line numbers are padded to four digits, a space follows the text, and the item ends in CR LF
  // and one more CR.
  EXPECT_EQ(readFile(output), headers +
                                  "Del(#0000) first line \r\n\r"
                                  "Ins(#0003) tab\there, and a % sign \r\n\r");
}

TEST_F(Printing, ListsBeyondSixteenBitIndexesAndItemsBeyondSixteenBitLengthsPrintWhole) {
  std::string expected = headers;
  std::vector<Item> items;
  for (std::uint32_t i = 0; i < 70000; ++i) {
    // 70000 items pass the 65535 that sixteen bits can count, and one text of 100000 characters
    // passes it in length. A truncated index or length would lose or repeat output.
    std::string text = i == 40000 ? std::string(100000, 'x') : std::to_string(i);
    items.push_back({engine::ReportKind::deleted, i, text});
    char number[16];
    // Four digits are the minimum, not a limit: 7 gives 0007, while 69999 prints whole.
    std::snprintf(number, sizeof number, "%04u", i);
    expected += "Del(#" + std::string(number) + ") " + text + " \r\n\r";
  }
  addReports(items);
  print_lb(program);
  std::string printed = readFile(output);
  // The sizes are compared first and the contents with ==, so that a failure does not dump more
  // than a megabyte of text into the log.
  ASSERT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected);
}

TEST_F(Printing, DashPrintsToStandardOutput) {
  // A dash as the printer's name selects standard output, which is captured for the length of the
  // call.
  setenv("VELDRIFT_PRINTER", "-", 1);
  addReports({{engine::ReportKind::inserted, 0, "a"}});
  ::testing::internal::CaptureStdout();
  print_lb(program);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), headers + "Ins(#0000) a \r\n\r");
}

TEST_F(Printing, APrinterThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  // The folder is missing, so opening fails with the system's "No such file or directory", which
  // the message must pass on after the path.
  setenv("VELDRIFT_PRINTER", "/nonexistent-folder/printer", 1);
  addReports({{engine::ReportKind::deleted, 0, "a"}});
  print_lb(program);
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, program.window.hwndmain);
  EXPECT_EQ(boxes[0].title, "Print");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
  EXPECT_EQ(boxes[0].text,
            "Nothing was printed: the printer could not be opened.\n"
            "/nonexistent-folder/printer: No such file or directory");
}

TEST_F(Printing, NoDefaultCupsDestinationIsReported) {
  // Without the variable the default CUPS destination is used, which is what this test needs to be
  // absent.
  unsetenv("VELDRIFT_PRINTER");
  // A scheduler that cannot be reached: nothing can be printed.
  setenv("CUPS_SERVER", (output.string() + ".no-scheduler").c_str(), 1);
  print_lb(program);
  // TearDown does not know about this variable, so it is removed here, before an assertion can end
  // the test.
  unsetenv("CUPS_SERVER");
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  // Finding the text at position 0 means the message starts with it. The remainder is left open
  // and shown if the check fails.
  EXPECT_EQ(boxes[0].text.rfind("Nothing was printed: the printer could not be opened.\nNo default printer", 0), 0u)
      << boxes[0].text;
}

// Standard output put on fd while a printout runs.
class StdoutOn {
 public:
  explicit StdoutOn(int fd) {
    // Whatever is still buffered belongs to the old standard output and must be written before the
    // descriptor changes.
    std::fflush(stdout);
    // Keeps a second descriptor for the real standard output, from which the destructor restores
    // it.
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
  }
  ~StdoutOn() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StdoutOn(const StdoutOn&) = delete;
  StdoutOn& operator=(const StdoutOn&) = delete;

 private:
  int saved_;
};

// A full disk and a pipe that nobody reads any more: the user is told why the
// printout is incomplete, and the program lives on (no SIGPIPE).
TEST_F(Printing, AFailedWriteIsReportedAsAnIncompletePrintoutWithItsReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string fifo = output.string() + ".fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<Item> items;
  // 10000 lines of over 100 bytes come to more than a megabyte, so the printout is still being
  // written when the reader leaves or the disk reports that it is full.
  for (std::uint32_t i = 0; i < 10000; ++i) items.push_back({engine::ReportKind::equal, i, std::string(100, 'x')});
  addReports(items);  // far more than a pipe holds

  struct Case {
    const char* what;
    std::function<void()> print;
    std::string reason;
  } cases[] = {
      {"a file on a full disk",
       [this] {
         setenv("VELDRIFT_PRINTER", "/dev/full", 1);
         print_lb(program);
       },
       "/dev/full: No space left on device"},
      {"standard output on a full disk",
       [this] {
         setenv("VELDRIFT_PRINTER", "-", 1);
         int full = open("/dev/full", O_WRONLY);
         {
           // The inner scope puts standard output back before the checks run, so that their
           // messages do not go to the full device.
           StdoutOn on(full);
           print_lb(program);
         }
         close(full);
       },
       "standard output: No space left on device"},
      {"standard output into a closed pipe",
       [this] {
         setenv("VELDRIFT_PRINTER", "-", 1);
         int ends[2];
         ASSERT_EQ(pipe(ends), 0);
         // With the reading end closed before printing starts, a write fails with EPIPE. The
         // signal that comes with it would end the test program unless printing guards against it.
         close(ends[0]);
         {
           StdoutOn on(ends[1]);
           print_lb(program);
         }
         close(ends[1]);
       },
       "standard output: Broken pipe"},
      {"a named pipe whose reader goes away",
       [this, &fifo] {
         setenv("VELDRIFT_PRINTER", fifo.c_str(), 1);
         // Opening without blocking returns at once although nobody writes yet. The reader has to
         // be there before print_lb runs, because a pipe without a reader is refused when it is
         // opened.
         int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
         // Waits until the first bytes arrive, at most a minute, and then closes without reading.
         // The pipe can never be emptied, so the writer is sure to meet the closed end.
         std::thread leaves([reader] {
           pollfd ready{reader, POLLIN, 0};
           poll(&ready, 1, 60000);
           close(reader);
         });
         print_lb(program);
         leaves.join();
       },
       fifo + ": Broken pipe"},
  };
  auto& boxes = pm::headless::driver().messageBoxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one driver, which collects the boxes, so those of the last case must go
    // before the count is checked.
    boxes.clear();
    c.print();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Print");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
    // The first sentence is the same in all cases and differs from the one for a printer that
    // never opened, since here part of the output may already have gone out.
    EXPECT_EQ(boxes[0].text, "The printout is incomplete: the printer stopped taking it.\n" + c.reason);
  }
  std::filesystem::remove(fifo);
}

TEST_F(Printing, ANamedPipeThatNobodyReadsIsNotWaitedFor) {
  std::string fifo = output.string() + ".fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary open for writing would wait until a reader appears, and the program would hang.
  // The message must come instead.
  setenv("VELDRIFT_PRINTER", fifo.c_str(), 1);
  print_lb(program);
  // Removed before the assertions, as TearDown deletes only output and not the pipe beside it.
  std::filesystem::remove(fifo);
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Nothing was printed: the printer could not be opened.\n" + fifo + ": nothing reads from this pipe");
}

// Hex rows as the hex comparison hands them to the results.
class HexRows {
 public:
  // Keeps a reference to the results and appends to them directly, so they must outlive this
  // object.
  explicit HexRows(engine::HexResults& hex) : hex_(hex) {}
  // One row of bytes of each file (at most 16; fewer where that file ends).
  void addRow(unsigned long offset, const std::string& oldBytes, const std::string& newBytes) {
    engine::HexRow r;
    // Rows are numbered in units of sixteen bytes: offset 0x20 becomes row 2. An offset inside a
    // row would lose its last digit.
    r.row = offset / 16;
    r.old_count = static_cast<std::uint8_t>(oldBytes.size());
    r.new_count = static_cast<std::uint8_t>(newBytes.size());
    std::memcpy(r.old_bytes, oldBytes.data(), oldBytes.size());
    std::memcpy(r.new_bytes, newBytes.data(), newBytes.size());
    hex_.append(&r, 1);
  }

 private:
  engine::HexResults& hex_;
};

class HexPrinting : public Printing {
 protected:
  // program belongs to the base class and is therefore constructed before this member refers to
  // its results.
  HexRows rows{program.results.hex};
};

TEST_F(HexPrinting, EmptyHexResultPrintsTheTwoHeaderLinesOnly) {
  print_hex(program);
  EXPECT_EQ(readFile(output), headers);
}

TEST_F(HexPrinting, AbcAgainstAbdPrintsTwoLinesWithEachBytesDigitsOneAboveTheOther) {
  rows.addRow(0, "abc", "abd");
  print_hex(program);
  // Three of the sixteen columns of a field are used, and these blanks fill the rest.
  const std::string gap(13, ' ');
  // Offset, old digits, old characters, new digits and new characters: 6 + 16 * 4 columns and 4
  // spaces between them make 74. Digits stand at the left of their field, characters at the right.
  const std::string first = "000000 666" + gap + " " + gap + "abc 666" + gap + " " + gap + "abd";
  // The low digits: "a" is 0x61, so its 6 stands in the line above and its 1 here. The line ends
  // after the new file's digits, at column 57.
  const std::string second = "       123" + gap + " " + std::string(16, ' ') + " 124" + gap;
  ASSERT_EQ(first.size(), 74u);
  ASSERT_EQ(second.size(), 57u);
  // These check the expected lines themselves at fixed columns, so that a slip in building them is
  // not mistaken for the layout.
  EXPECT_EQ(first.substr(0, 6), "000000");
  EXPECT_EQ(first.substr(7, 3), "666");
  EXPECT_EQ(first.substr(37, 3), "abc");
  EXPECT_EQ(first.substr(41, 3), "666");
  EXPECT_EQ(first.substr(71, 3), "abd");
  EXPECT_EQ(second.substr(7, 3), "123");
  EXPECT_EQ(second.substr(41, 3), "124");
  EXPECT_EQ(readFile(output), headers + first + "\r\n" + second + "\r\n");
}

TEST_F(HexPrinting, AShortLastRowRightAlignsItsCharactersAndLeavesMissingDigitsBlank) {
  rows.addRow(0x10, "0123456789abcdef", "0123456789abcdeX");
  // The old file has two bytes here and the new one has none. "xy" is 0x78 0x79, so 77 stands over
  // 89, and the characters move to the right end of their field behind 14 blanks; the new file's
  // fields stay blank.
  rows.addRow(0x20, "xy", "");
  print_hex(program);
  std::string printed = readFile(output).substr(headers.size());
  EXPECT_EQ(printed,
            "000010 3333333333666666 0123456789abcdef 3333333333666665 0123456789abcdeX\r\n"
            "       0123456789123456                  0123456789123458\r\n"
            "000020 77                             xy                                  \r\n"
            "       89                                                \r\n");
}

TEST_F(HexPrinting, RowsPrintInTheOrderTheyCameAcrossRuns) {
  rows.addRow(0x00, "a", "b");
  rows.addRow(0x10, "c", "d");
  rows.addRow(0x30, "e", "f");
  // Offset 0 again: sorting the rows or merging equal offsets would change the sequence checked
  // below.
  rows.addRow(0x00, "g", "h");  // a second run without Refresh
  print_hex(program);
  std::string printed = readFile(output).substr(headers.size());
  std::vector<std::string> offsets;
  // Steps from line to line. A line of low digits starts with a blank, so only the first line of
  // each row adds its offset.
  for (size_t at = 0; at < printed.size(); at = printed.find("\r\n", at) + 2)
    if (printed[at] != ' ') offsets.push_back(printed.substr(at, 6));
  EXPECT_EQ(offsets, (std::vector<std::string>{"000000", "000010", "000030", "000000"}));
  // "g" occurs only in the last row, so finding it shows that the second run's data were printed
  // and not the first row again.
  EXPECT_NE(printed.find('g'), std::string::npos);
}

TEST_F(HexPrinting, OffsetsFromSixteenMebibytesPrintWholeAndWidenBothLinesOfTheirRow) {
  // The last row whose offset fits in six digits; the next one, 0x1000000, needs seven.
  rows.addRow(0xFFFFF0, "p", "q");
  rows.addRow(0x1000000, "r", "s");
  print_hex(program);
  std::string printed = readFile(output).substr(headers.size());
  std::vector<std::string> lines;
  // Splits at CR LF and leaves the line ends out, so the sizes below count the visible columns
  // alone.
  for (size_t at = 0, end; (end = printed.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(printed.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 74u);
  EXPECT_EQ(lines[1].size(), 57u);
  // One digit more in the offset shifts the whole row, 74 to 75 and 57 to 58, so that high and low
  // digits still stand one above the other.
  EXPECT_EQ(lines[2].size(), 75u);
  EXPECT_EQ(lines[3].size(), 58u);
  EXPECT_EQ(lines[2].substr(0, 8), "1000000 ");
  EXPECT_EQ(lines[2].substr(8, 1), "7");  // high digit of 'r' below the offset's new width
  // Seven blanks in place of the offset and one for the separator.
  EXPECT_EQ(lines[3].substr(0, 8), std::string(8, ' '));
  EXPECT_EQ(lines[3].substr(8, 1), "2");  // its low digit right below it
}

}  // namespace
