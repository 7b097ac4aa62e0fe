// The matched lines the text comparison records beside its reports: with the
// reports they account for every line of both files, in file order, under
// both matchings and every option.
#include "engine_fixture.h"
#include "random.h"

#include <set>
#include <utility>

namespace {

using engine::MatchRun;
using engine::ReportKind;
using engine::TextOptions;
using engine::TextReport;
using engine::TextResults;

// The lines of a file as the comparison counts them, and which are blank:
// nothing but spaces before the line's end (a carriage return at its end).
std::vector<bool> blank_lines(const std::string& file) {
  std::vector<bool> blank;
  for (size_t start = 0; start < file.size();) {
    const size_t feed = file.find('\n', start);
    const size_t end = feed == std::string::npos ? file.size() : feed;
    std::string content = file.substr(start, end - start);
    if (!content.empty() && content.back() == '\r') content.pop_back();
    blank.push_back(content.find_first_not_of(' ') == std::string::npos);
    start = end + 1;
  }
  return blank;
}

struct Recorded {
  std::vector<TextReport> reports;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> matched;
  size_t match_runs = 0;
};

// One run through the writer into the store, as the program makes it.
Recorded record(const std::string& old_file, const std::string& new_file, const TextOptions& options) {
  auto old_image = engine_test::image_of(old_file), new_image = engine_test::image_of(new_file);
  TextResults results;
  results.begin_run(old_image, new_image);
  std::atomic<bool> stop{false};
  {
    engine::TextWriter out(results);
    engine::compare_text(*old_image, *new_image, options, stop, out);
  }
  Recorded recorded;
  for (size_t i = 0; i < results.size(); ++i) recorded.reports.push_back(results.report(i));
  recorded.match_runs = results.match_runs();
  for (size_t i = 0; i < results.match_runs(); ++i) {
    const MatchRun run = results.match_run(i);
    for (std::uint32_t k = 0; k < run.count; ++k) recorded.matched.emplace_back(run.old_first + k, run.new_first + k);
  }
  return recorded;
}

// Every line is matched or reported at most once; a line neither matched nor
// reported is a blank line passed over.
::testing::AssertionResult accounted_for(const std::vector<bool>& blank, const std::multiset<std::uint32_t>& seen,
                                         const char* which) {
  for (std::uint32_t line = 0; line < blank.size(); ++line) {
    const size_t times = seen.count(line);
    if (times > 1 || (times == 0 && !blank[line]))
      return ::testing::AssertionFailure() << which << " line " << line << " accounted for " << times << " times";
  }
  if (!seen.empty() && *seen.rbegin() >= blank.size())
    return ::testing::AssertionFailure() << which << " line " << *seen.rbegin() << " is past the end";
  return ::testing::AssertionSuccess();
}

TEST(MatchedLines, WithTheReportsTheyAccountForEveryLineInFileOrder) {
  test_random::Random random{20261217};
  int failures = 0;
  for (int pair = 0; pair < 2000 && failures < 3; ++pair) {
    const std::string old_file = test_random::random_text_file(random, 14);
    const std::string new_file = test_random::random_text_file(random, 14);
    const TextOptions o = engine_test::text_options_of(static_cast<unsigned>(pair));
    const Recorded r = record(old_file, new_file, o);
    SCOPED_TRACE("pair " + std::to_string(pair) + " old " + testing::PrintToString(old_file) + " new " +
                 testing::PrintToString(new_file));

    std::multiset<std::uint32_t> old_seen, new_seen;
    for (size_t i = 0; i < r.matched.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(r.matched[i - 1].first, r.matched[i].first);
        EXPECT_LT(r.matched[i - 1].second, r.matched[i].second);
      }
      old_seen.insert(r.matched[i].first);
      new_seen.insert(r.matched[i].second);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> equal_reports;
    for (const TextReport& report : r.reports) {
      if (report.report_kind() == ReportKind::deleted) old_seen.insert(report.old_line);
      if (report.report_kind() == ReportKind::inserted) new_seen.insert(report.new_line);
      if (report.report_kind() == ReportKind::equal) equal_reports.emplace_back(report.old_line, report.new_line);
    }
    EXPECT_TRUE(accounted_for(blank_lines(old_file), old_seen, "old"));
    EXPECT_TRUE(accounted_for(blank_lines(new_file), new_seen, "new"));
    if (o.show_all)
      EXPECT_EQ(equal_reports, r.matched) << "show-all reports exactly the matched pairs";
    else
      EXPECT_TRUE(equal_reports.empty());
    if (::testing::Test::HasFailure()) ++failures;
  }
}

// A stretch of equal lines is one record for each hand-over it spans (the
// part found so far goes over with each block), not one per line.
TEST(MatchedLines, AStretchOfEqualLinesCostsARecordPerHandOver) {
  std::string same;
  for (int i = 0; i < 10000; ++i) same += "line " + std::to_string(i) + "\n";
  for (bool fewest : {false, true}) {
    TextOptions o;
    o.fewest_changes = fewest;
    const Recorded r = record(same + "old\n" + same, same + "new\n" + same, o);
    EXPECT_GE(r.match_runs, 2u) << "fewest " << fewest;
    EXPECT_LE(r.match_runs, 8u) << "fewest " << fewest;
    EXPECT_EQ(r.matched.size(), 20000u);
    EXPECT_EQ(r.reports.size(), 2u);
  }
}

}  // namespace
