// File > Print: the exact bytes that reach the printer device, here a file
// named by VELDRIFT_PRINTER, and what the user is told when there is no device.
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "print/print.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

MRESULT plain_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    WinRegisterClass(0, "PrintTestMain", plain_proc, 0, 0);
    hwndmain = WinCreateWindow(HWND_DESKTOP, "PrintTestMain", "Veldrift", 0, 0, 0, 100, 100, 0, HWND_TOP, 300,
                               nullptr, nullptr);
    hwnd_lb = WinCreateWindow(hwndmain, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 100, 100, hwndmain, HWND_TOP, 107,
                              nullptr, nullptr);
    std::strcpy(sz_OldFileName_EF, "OLD.TXT");
    std::strcpy(sz_NewFileName_EF, "NEW.TXT");
    output = std::filesystem::path(::testing::TempDir()) /
             (std::string("veldrift-print-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(output);
    setenv("VELDRIFT_PRINTER", output.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELDRIFT_PRINTER");
    std::filesystem::remove(output);
    hwndmain = hwnd_lb = 0;
    sz_OldFileName_EF[0] = sz_NewFileName_EF[0] = '\0';
    pm::resetForTests();
  }
  void addItem(const std::string& text) {
    WinSendMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(text.c_str()));
  }
  const std::string headers = "Old File: OLD.TXT\r\nNew File: NEW.TXT\r\n";
  std::filesystem::path output;
};

TEST_F(Printing, EmptyTextResultPrintsTheTwoHeaderLinesOnly) {
  print_lb();
  EXPECT_EQ(readFile(output), headers);
  EXPECT_TRUE(pm::headless::driver().messageBoxes.empty());
}

TEST_F(Printing, TextItemsPrintWholeWithTheirFinalSpaceFollowedByCrLfCr) {
  addItem("Del     0 first line ");
  addItem("Ins     3 tab\there, and a % sign ");
  print_lb();
  EXPECT_EQ(readFile(output), headers +
                                  "Del     0 first line \r\n\r"
                                  "Ins     3 tab\there, and a % sign \r\n\r");
}

TEST_F(Printing, ListsBeyondSixteenBitIndexesAndItemsBeyondSixteenBitLengthsPrintWhole) {
  std::string expected = headers;
  const std::string longItem = std::string(100000, 'x') + " ";
  for (int i = 0; i < 70000; ++i) {
    std::string item = i == 40000 ? longItem : std::to_string(i) + " ";
    addItem(item);
    expected += item + "\r\n\r";
  }
  print_lb();
  std::string printed = readFile(output);
  ASSERT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected);
}

TEST_F(Printing, DashPrintsToStandardOutput) {
  setenv("VELDRIFT_PRINTER", "-", 1);
  addItem("Ins     0 a ");
  ::testing::internal::CaptureStdout();
  print_lb();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), headers + "Ins     0 a \r\n\r");
}

TEST_F(Printing, APrinterThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  setenv("VELDRIFT_PRINTER", "/nonexistent-folder/printer", 1);
  addItem("Del     0 a ");
  print_lb();
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, hwndmain);
  EXPECT_EQ(boxes[0].title, "Print");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ERROR);
  EXPECT_EQ(boxes[0].text,
            "Nothing was printed: the printer could not be opened.\n"
            "/nonexistent-folder/printer: No such file or directory");
}

TEST_F(Printing, NoDefaultCupsDestinationIsReported) {
  unsetenv("VELDRIFT_PRINTER");
  // A scheduler that cannot be reached: nothing can be printed.
  setenv("CUPS_SERVER", (output.string() + ".no-scheduler").c_str(), 1);
  print_lb();
  unsetenv("CUPS_SERVER");
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Nothing was printed: the printer could not be opened.\nNo default printer", 0), 0u)
      << boxes[0].text;
}

TEST_F(Printing, AFailedWriteIsReportedAsAnIncompletePrintout) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  setenv("VELDRIFT_PRINTER", "/dev/full", 1);
  addItem("Del     0 a ");
  print_lb();
  auto& boxes = pm::headless::driver().messageBoxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("The printout is incomplete: the printer stopped taking it.\n/dev/full: ", 0), 0u)
      << boxes[0].text;
}

}  // namespace
