// The text comparison on real files, its reports read from the results.
#include "engine_fixture.h"
#include "random.h"
#include "text_edge_cases.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <tuple>
#include <thread>

namespace {

using namespace engine;

using namespace text_cases;

engine::TextOptions options_of(ULONG options) {
  engine::TextOptions o;
  o.show_all = (options & kShowAll) != 0;
  o.ignore_leading = (options & kLeading) != 0;
  o.ignore_trailing = (options & kTrailing) != 0;
  o.ignore_blank_lines = (options & kBlankLines) != 0;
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

TEST_F(TextCompare, IgnoringBlankLinesComparesAsWithoutThemAndNumbersAsInTheFiles) {
  for (const TextCase& row : blank_line_cases()) {
    SCOPED_TRACE("old " + testing::PrintToString(row.old_file) + " new " + testing::PrintToString(row.new_file) +
                 " options " + std::to_string(row.options));
    EXPECT_EQ(compare_files(row.old_file, row.new_file, row.options), row.reports);
  }
}

// A file with its blank lines taken out, and for each line kept its number
// in the file.
struct Kept {
  std::string file;
  std::vector<std::uint32_t> numbers;
  std::uint32_t lines = 0;  // in the file, blank ones counted
  std::uint32_t number(std::uint32_t k) const { return k < numbers.size() ? numbers[k] : lines; }
};

Kept without_blank_lines(const std::string& file) {
  Kept kept;
  for (size_t start = 0; start < file.size(); ++kept.lines) {
    const size_t feed = file.find('\n', start);
    const size_t end = feed == std::string::npos ? file.size() : feed;
    std::string content = file.substr(start, end - start);
    if (!content.empty() && content.back() == '\r') content.pop_back();
    const size_t next = std::min(end + 1, file.size());
    if (content.find_first_not_of(' ') != std::string::npos) {
      kept.file += file.substr(start, next - start);
      kept.numbers.push_back(kept.lines);
    }
    start = next;
  }
  return kept;
}

// A report as it stands: kind, both numbers and the reported line's text.
using Placed = std::tuple<ReportKind, std::uint32_t, std::uint32_t, std::string>;

std::vector<Placed> placed_reports(const std::string& old_file, const std::string& new_file, const TextOptions& o,
                                   const Kept* old_kept = nullptr, const Kept* new_kept = nullptr) {
  auto old_image = engine_test::image_of(old_file), new_image = engine_test::image_of(new_file);
  std::atomic<bool> stop{false};
  engine_test::Collect<TextReport> sink;
  compare_text(*old_image, *new_image, o, stop, sink);
  std::vector<Placed> placed;
  for (const TextReport& r : sink.items) {
    const Image& image = r.report_kind() == ReportKind::inserted ? *new_image : *old_image;
    placed.emplace_back(r.report_kind(), old_kept ? old_kept->number(r.old_line) : r.old_line,
                        new_kept ? new_kept->number(r.new_line) : r.new_line, image.start() + r.offset);
  }
  return placed;
}

TEST_F(TextCompare, IgnoringBlankLinesReportsAsTheFilesWithoutThemNumberedAsTheyStand) {
  test_random::Random random{20261216};
  int failures = 0;
  for (int pair = 0; pair < 3000 && failures < 3; ++pair) {
    const std::string old_file = test_random::random_text_file(random, 16);
    const std::string new_file = test_random::random_text_file(random, 16);
    TextOptions o;
    o.ignore_leading = pair & 1;
    o.ignore_trailing = pair & 2;
    o.show_all = pair & 4;
    if (pair & 8) {  // the look-ahead answered by the line index from the start
      o.look_ahead.walk_before_index = 0;
      o.look_ahead.walk_first = 0;
      o.look_ahead.walk_near = 0;
    }
    const Kept old_kept = without_blank_lines(old_file), new_kept = without_blank_lines(new_file);
    const std::vector<Placed> expected = placed_reports(old_kept.file, new_kept.file, o, &old_kept, &new_kept);
    o.ignore_blank_lines = true;
    const std::vector<Placed> reports = placed_reports(old_file, new_file, o);
    EXPECT_EQ(reports, expected) << "pair " << pair << " old " << testing::PrintToString(old_file) << " new "
                                 << testing::PrintToString(new_file);
    if (reports != expected) ++failures;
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

// The lines of a file as the comparison reads them, found a line at a time:
// a line feed ends a line unless a NUL byte comes before it in the line;
// from the first such line on, each NUL ends one, and the last ends with the
// file.
std::vector<std::string> lines_read(const std::string& file) {
  std::string image = file + std::string(1, '\0');
  for (size_t position = 0; position < file.size();) {
    const size_t feed = image.find('\n', position);
    if (feed == std::string::npos || image.find('\0', position) < feed) break;
    image[feed] = '\0';
    position = feed + 1;
  }
  std::vector<std::string> lines;
  for (size_t at = 0; at < file.size(); at += lines.back().size() + 1) lines.emplace_back(image.c_str() + at);
  return lines;
}

TEST_F(TextCompare, LinesAreSplitAlikeWhereverTheLineFeedsAndTheFirstNulStand) {
  // Lines of 1 to 9 bytes, so that line feeds fall at every place of the
  // many bytes read at a time; with and without a last line feed.
  std::string file;
  for (int line = 0; file.size() < 120; ++line)
    file += std::string(1 + line % 9, static_cast<char>('a' + line % 26)) + "\r\n";
  for (const std::string& text : {file, file.substr(0, file.size() - 2), file.substr(0, file.size() - 1)}) {
    for (size_t nul = 0; nul <= text.size(); ++nul) {
      std::string old_file = text;
      if (nul < text.size()) old_file[nul] = '\0';
      std::vector<std::string> expected;
      for (const std::string& line : lines_read(old_file)) {
        char number[16];
        std::snprintf(number, sizeof number, "%.4u", static_cast<unsigned>(expected.size()));
        const bool mark = !line.empty() && line.back() == '\r';
        expected.push_back("Del(#" + std::string(number) + ") " + line.substr(0, line.size() - mark) + " ");
      }
      EXPECT_EQ(compare_files(old_file, ""), expected) << "NUL at " << nul << " of " << text.size();
    }
  }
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
