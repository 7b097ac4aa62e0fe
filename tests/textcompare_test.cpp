// The text comparison on real files, its reports read from the results.
#include "engine_fixture.h"
#include "text_edge_cases.h"

#include <initializer_list>
#include <thread>

namespace {

using namespace engine;

using namespace text_cases;

engine::TextOptions options_of(ULONG options) {
  engine::TextOptions o;
  o.show_all = (options & kShowAll) != 0;
  o.ignore_leading = (options & kLeading) != 0;
  o.ignore_trailing = (options & kTrailing) != 0;
  return o;
}

class TextCompare : public ::testing::Test {
 protected:
  std::vector<std::string> compare_files(const std::string& old_file, const std::string& new_file,
                                         ULONG options = 0) {
    return engine_test::compare_texts(old_file, new_file, options_of(options));
  }
};

TEST_F(TextCompare, ReportsEachDifferenceAsDesigned) {
  for (const TextCase& row : text_edge_cases()) {
    SCOPED_TRACE("old " + testing::PrintToString(row.old_file) + " new " + testing::PrintToString(row.new_file) +
                 " options " + std::to_string(row.options));
    EXPECT_EQ(compare_files(row.old_file, row.new_file, row.options), row.reports);
  }
}

TEST_F(TextCompare, LineNumbersOfMoreThanFourDigitsAreWrittenWhole) {
  std::string same_lines;
  for (int i = 0; i < 12345; ++i) same_lines += "a\r\n";
  std::vector<std::string> expected{"Ins(#12345) b "};
  EXPECT_EQ(compare_files(same_lines, same_lines + "b\r\n"), expected);
  expected = {"12344/12344 a ", "Ins(#12345) b "};
  std::vector<std::string> reports = compare_files(same_lines, same_lines + "b\r\n", kShowAll);
  ASSERT_EQ(reports.size(), 12346u);
  EXPECT_EQ(std::vector<std::string>(reports.end() - 2, reports.end()), expected);
}

TEST_F(TextCompare, LinesAfterANulByteRunToTheNextNulAndEndWithTheImage) {
  // Splitting stops at the NUL: from there on a text runs across line feeds
  // up to the next NUL, and the last one ends with the file.
  std::string old_file("a\r\nb\0c\r\nd\r\n", 11);
  std::vector<std::string> expected{"Del(#0001) b ", "Del(#0002) c\r\nd\r\n "};
  EXPECT_EQ(compare_files(old_file, lines({"a"})), expected);

  // Such a last text, blank and passed over, leaves the position behind the
  // image: nothing may be read there.
  expected = {"Del(#0000) ab ", "Ins(#0000) qq ", "Ins(#0001) rr "};
  EXPECT_EQ(compare_files(std::string("ab\0  ", 5), lines({"qq", "rr"})), expected);
}

TEST_F(TextCompare, ALineOfAnyLengthIsReportedWholeAndIsNotBlank) {
  std::string longline(40000, 'x');
  std::string spaces(70000, ' ');
  EXPECT_FALSE(blankline((longline + "\r").c_str()));
  EXPECT_FALSE(blankline((std::string(32768, 'x') + "\r").c_str()));
  EXPECT_TRUE(blankline((spaces + "\r").c_str()));

  // Its carriage return shows as the last space.
  std::vector<std::string> reports = compare_files(lines({"a", longline.c_str(), "b"}), lines({"a", "b"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0] == "Del(#0001) " + longline + " ") << reports[0].size();
}

TEST_F(TextCompare, TheLookAheadStopsAtAnEqualOrBlankLineOrTheEnd) {
  // A split image of the lines pp, qq, a blank line, rr, ss and its extra byte.
  char file[] = "pp\0qq\0\r\0rr\0ss\0";
  char* end = file + sizeof file - 2;
  std::uint32_t line = 10;
  const TextOptions plain;
  EXPECT_EQ(scan_ahead(file, end, "qq", line, plain), file + 3);
  EXPECT_EQ(line, 11u);
  line = 0;
  EXPECT_EQ(scan_ahead(file, end, "zz", line, plain), file + 6);
  EXPECT_EQ(line, 2u);
  line = 0;
  EXPECT_EQ(scan_ahead(file + 8, end, "zz", line, plain), end + 1);
  EXPECT_EQ(line, 2u);
}

// The stop request is set right after the n-th report, so it lands at a known point.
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
    std::atomic<bool> stop{false};
    auto run = engine_test::compare_texts(c.old_file, c.new_file, {}, stop, [&](size_t reports) {
      if (static_cast<int>(reports) == c.stop_after) stop = true;
    });
    if (c.stop_after == 0) {
      stop = true;
      run = engine_test::compare_texts(c.old_file, c.new_file, {}, stop);
    }
    EXPECT_EQ(run.reports, c.reports);
    EXPECT_TRUE(run.outcome.stopped);
  }
}

}  // namespace
