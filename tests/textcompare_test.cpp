// The text comparison worker, run on real files through loadfile, its reports
// read from the list box.
#include "engine_fixture.h"
#include "text_edge_cases.h"

#include <initializer_list>
#include <thread>

namespace {

using engine_test::EngineTest;
using engine_test::set_names;
using engine_test::TempDir;

using namespace text_cases;

class TextCompare : public EngineTest {
 protected:
  std::vector<std::string> compare_files(const std::string& old_file, const std::string& new_file,
                                         ULONG options = 0) {
    asciishowalldata = (options & kShowAll) ? 1 : 0;
    ignore_leading = (options & kLeading) ? 1 : 0;
    ignore_trailing = (options & kTrailing) ? 1 : 0;
    set_names(dir_.write("old", old_file), dir_.write("new", new_file));
    if (loadfile() != 0) {
      ADD_FAILURE() << "loadfile failed";
      return {};
    }
    return run_compare();
  }

  TempDir dir_;
};

TEST_F(TextCompare, ReportsEachDifferenceAsDesigned) {
  for (const TextCase& row : text_edge_cases()) {
    SCOPED_TRACE("old " + testing::PrintToString(row.old_file) + " new " + testing::PrintToString(row.new_file) +
                 " options " + std::to_string(row.options));
    SetUp();
    EXPECT_EQ(compare_files(row.old_file, row.new_file, row.options), row.reports);
  }
}

TEST_F(TextCompare, LineNumbersOfMoreThanFourDigitsAreWrittenWhole) {
  std::string same_lines;
  for (int i = 0; i < 12345; ++i) same_lines += "a\r\n";
  std::vector<std::string> expected{"Ins(#12345) b "};
  EXPECT_EQ(compare_files(same_lines, same_lines + "b\r\n"), expected);
  SetUp();
  expected = {"12344/12344 a ", "Ins(#12345) b "};
  std::vector<std::string> reports = compare_files(same_lines, same_lines + "b\r\n", kShowAll);
  ASSERT_EQ(reports.size(), 12346u);
  EXPECT_EQ(std::vector<std::string>(reports.end() - 2, reports.end()), expected);
}

TEST_F(TextCompare, LinesAfterANulByteRunToTheNextNulAndEndWithTheImage) {
  // Splitting stops at the NUL: from there on a text runs across line feeds
  // up to the next NUL, and the last one ends with the image's line feed.
  std::string old_file("a\r\nb\0c\r\nd\r\n", 11);
  std::vector<std::string> expected{"Del(#0001)  ", "Del(#0002) c\r\nd\r\n "};
  EXPECT_EQ(compare_files(old_file, lines({"a"})), expected);

  // Such a last text, blank and passed over, leaves the position behind the
  // image: nothing may be read there.
  SetUp();
  expected = {"Del(#0000) a ", "Ins(#0000) qq ", "Ins(#0001) rr "};
  EXPECT_EQ(compare_files(std::string("ab\0  ", 5), lines({"qq", "rr"})), expected);
}

TEST_F(TextCompare, ALineOfAnyLengthIsReportedWholeAndIsNotBlank) {
  std::string longline(40000, 'x');
  std::string spaces(70000, ' ');
  EXPECT_EQ(blankline((longline + "\r").c_str()), 0);
  EXPECT_EQ(blankline((std::string(32768, 'x') + "\r").c_str()), 0);
  EXPECT_EQ(blankline((spaces + "\r").c_str()), 1);

  // Its carriage return shows as the last space.
  std::vector<std::string> reports = compare_files(lines({"a", longline.c_str(), "b"}), lines({"a", "b"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0] == "Del(#0001) " + longline + " ") << reports[0].size();
}

TEST_F(TextCompare, TheLookAheadStopsAtAnEqualOrBlankLineOrTheEnd) {
  // A split image of the lines pp, qq, a blank line, rr, ss and its extra byte.
  char file[] = "pp\0qq\0\r\0rr\0ss\0";
  char* end = file + sizeof file - 2;
  ULONG line = 10;
  EXPECT_EQ(scan_ahead(file, end, "qq", line), file + 3);
  EXPECT_EQ(line, 11u);
  line = 0;
  EXPECT_EQ(scan_ahead(file, end, "zz", line), file + 6);
  EXPECT_EQ(line, 2u);
  line = 0;
  EXPECT_EQ(scan_ahead(file + 8, end, "zz", line), end + 1);
  EXPECT_EQ(line, 2u);
}

// Forwards to the headless driver and sets the stop request on the worker's
// own thread right after its n-th post, so the stop lands at a known point.
class StopAfterPosts : public pm::Driver {
 public:
  explicit StopAfterPosts(int n) : left_(n), ui_(std::this_thread::get_id()) {}
  void wait() override { pm::headless::driver().wait(); }
  void wake() override {
    if (std::this_thread::get_id() != ui_ && --left_ == 0) stop_requested = 1;
    pm::headless::driver().wake();
  }
  ULONG messageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) override {
    return pm::headless::driver().messageBox(owner, text, title, id, style);
  }

 private:
  std::atomic<int> left_;
  std::thread::id ui_;
};

TEST_F(TextCompare, AStopRequestEndsTheRunWithoutAnotherReport) {
  struct Case {
    const char* when;
    std::string old_file;
    std::string new_file;
    int stop_after;  // reports posted before the request; 0: before the start
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"before the start", lines({"a", "b"}), lines({"c"}), 0, {}},
      {"in the main loop", lines({"p", "q", "r", "s"}), lines({"i1", "i2", "i3", "r", "p", "s"}), 2,
       {"Ins(#0000) i1 ", "Ins(#0001) i2 "}},
      {"in the old tail", lines({"x", "a", "b", "c"}), lines({"y"}), 3,
       {"Ins(#0000) y ", "Del(#0000) x ", "Del(#0001) a "}},
      {"in the new tail", "", lines({"a", "b", "c"}), 1, {"Ins(#0000) a "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    SetUp();
    StopAfterPosts driver(c.stop_after);
    if (c.stop_after == 0)
      stop_requested = 1;
    else
      pm::setDriver(&driver);
    EXPECT_EQ(compare_files(c.old_file, c.new_file), c.reports);
    pm::setDriver(nullptr);
  }
}

}  // namespace
