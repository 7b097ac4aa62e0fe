// Fewest Changes through the whole text comparison: real line ends (CR LF,
// bare line feeds, a last line without one), blank lines, the space options.
// The reports, read as an edit script, turn the old file's lines into the new
// file's, and are as few as a plain dynamic-programming oracle finds.
#include "engine_fixture.h"
#include "random.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace engine;

using test_random::Random;

// A file of lines from a short alphabet, each ended by CR LF or a bare line
// feed, the last one now and then by nothing.
std::string random_file(Random& random, unsigned most) {
  const char* const texts[] = {"a", "b", "c", "", "  ", " a", "a ", "b  "};
  std::string file;
  for (unsigned n = random.below(most + 1); n > 0; --n)
    file += std::string(texts[random.below(8)]) + (random.below(3) == 0 ? "\n" : "\r\n");
  if (!file.empty() && random.below(4) == 0) file.pop_back();
  return file;
}

// A line as the oracle sees it: its number and what the comparison compares.
struct OracleLine {
  std::uint32_t number;
  std::string key;
  bool blank;
};

// Lines end at line feeds; a carriage return before one is the end mark,
// which takes part in the comparison beside the content.
std::vector<OracleLine> oracle_lines(const std::string& file, const TextOptions& o) {
  std::vector<OracleLine> lines;
  std::uint32_t number = 0;
  for (size_t start = 0; start < file.size(); ++number) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string content = file.substr(start, end - start);
    const bool mark = !content.empty() && content.back() == '\r';
    if (mark) content.pop_back();
    const bool blank = content.find_first_not_of(' ') == std::string::npos;
    if (o.ignore_leading) content.erase(0, std::min(content.find_first_not_of(' '), content.size()));
    if (o.ignore_trailing) content.erase(content.find_last_not_of(' ') + 1);
    if (!(o.ignore_blank_lines && blank)) lines.push_back({number, content + (mark ? "|mark" : "|"), blank});
    start = end + 1;
  }
  return lines;
}

size_t shortest_script(const std::vector<OracleLine>& a, const std::vector<OracleLine>& b) {
  std::vector<std::vector<unsigned>> lcs(a.size() + 1, std::vector<unsigned>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      lcs[i][j] = a[i].key == b[j].key ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  return a.size() + b.size() - 2 * lcs[0][0];
}

TEST(FewestChangesText, ReportsAreAShortestScriptOverRealLineEnds) {
  Random random{20261216};
  int failures = 0;
  for (int pair = 0; pair < 2000 && failures < 3; ++pair) {
    const std::string old_file = random_file(random, 14);
    const std::string new_file = random_file(random, 14);
    TextOptions o;
    o.fewest_changes = true;
    o.ignore_leading = pair & 1;
    o.ignore_trailing = pair & 2;
    o.ignore_blank_lines = pair & 4;
    o.show_all = pair & 8;
    const std::vector<OracleLine> a = oracle_lines(old_file, o), b = oracle_lines(new_file, o);

    std::atomic<bool> stop{false};
    engine::TextResults results;
    auto old_image = engine_test::image_of(old_file), new_image = engine_test::image_of(new_file);
    results.begin_run(old_image, new_image);
    engine_test::Collect<TextReport> sink;
    const TextOutcome outcome = compare_text(*old_image, *new_image, o, stop, sink);

    // The lines neither deleted nor inserted must pair up, in order, equal;
    // with show-all they are the equal reports, in the same order.
    std::vector<bool> deleted(a.size()), inserted(b.size());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> equal_reports;
    size_t changes = 0;
    auto index_of = [](const std::vector<OracleLine>& lines, std::uint32_t number) {
      for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].number == number) return k;
      return lines.size();
    };
    bool ok = true;
    for (const TextReport& r : sink.items) {
      if (r.report_kind() == ReportKind::equal) {
        equal_reports.emplace_back(r.old_line, r.new_line);
        continue;
      }
      ++changes;
      const bool old_side = r.report_kind() == ReportKind::deleted;
      const size_t k = old_side ? index_of(a, r.old_line) : index_of(b, r.new_line);
      ok = ok && k < (old_side ? a.size() : b.size());
      if (ok) (old_side ? deleted : inserted)[k] = true;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept;
    for (size_t i = 0, j = 0; ok;) {
      while (i < a.size() && deleted[i]) ++i;
      while (j < b.size() && inserted[j]) ++j;
      if (i == a.size() || j == b.size()) {
        ok = i == a.size() && j == b.size();
        break;
      }
      ok = a[i].key == b[j].key;
      kept.emplace_back(a[i++].number, b[j++].number);
    }
    if (o.show_all) ok = ok && kept == equal_reports;
    const size_t shortest = shortest_script(a, b);
    ok = ok && changes == shortest && (outcome.verdict == Verdict::differ) == (shortest > 0);
    if (ok) continue;
    ++failures;
    ADD_FAILURE() << "pair " << pair << ": " << changes << " changes, shortest " << shortest << "\nold "
                  << testing::PrintToString(old_file) << "\nnew " << testing::PrintToString(new_file);
  }
}

TEST(FewestChangesText, EachChangeListsItsDeletedLinesThenItsInsertedLines) {
  using text_lines = std::vector<std::string>;
  TextOptions o;
  o.fewest_changes = true;
  EXPECT_EQ(engine_test::compare_texts("a\nb\nc\nd\ne\n", "a\nc\nd\nx\ny\ne\n", o),
            (text_lines{"Del(#0001) b ", "Ins(#0003) x ", "Ins(#0004) y "}));
  EXPECT_EQ(engine_test::compare_texts("p\r\nq\r\nr\r\n", "p\r\nQ\r\nR\r\n", o),
            (text_lines{"Del(#0001) q ", "Del(#0002) r ", "Ins(#0001) Q ", "Ins(#0002) R "}));
  o.show_all = true;
  EXPECT_EQ(engine_test::compare_texts("a\n\nb\n", "a\nb\n", o),
            (text_lines{"0000/0000 a ", "Del(#0001)  ", "0002/0001 b "}));
  o.ignore_blank_lines = true;
  EXPECT_EQ(engine_test::compare_texts("a\n\nb\n", "a\nb\n", o), (text_lines{"0000/0000 a ", "0002/0001 b "}));
}

}  // namespace
