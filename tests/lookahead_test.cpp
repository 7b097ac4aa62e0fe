// The look-ahead answered by the line index stops where the plain scan stops:
// random file pairs compared both ways give the same reports, item for item.
#include "engine/lineindex.h"
#include "engine_fixture.h"
#include "random.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace engine;
using ULONG = unsigned long;

using test_random::Random;

// A line's text from a short alphabet: empty, spaces only, one byte, or a few
// letters with leading and trailing spaces, now and then a tab, a capital or a
// NUL byte.
std::string random_text(Random& random) {
  switch (random.below(12)) {
    case 0:
      return "";
    case 1:
      return std::string(1 + random.below(3), ' ');
    case 2:
      return std::string(1, "ab "[random.below(3)]);
    default: {
      std::string text(random.below(3), ' ');
      for (unsigned n = 1 + random.below(3); n > 0; --n)
        text += random.one_in(25) ? "A\t"[random.below(2)] : "ab"[random.below(2)];
      if (random.one_in(40)) text.insert(random.below(static_cast<unsigned>(text.size()) + 1), 1, '\0');
      text.append(random.below(3), ' ');
      return text;
    }
  }
}

std::vector<std::string> random_texts(Random& random, unsigned most, bool blank_lines) {
  std::vector<std::string> texts;
  for (unsigned n = random.below(most + 1); n > 0; --n) {
    std::string text = random_text(random);
    if (!blank_lines && text.find_first_not_of(' ') == std::string::npos) text += "ab";
    texts.push_back(text);
    if (blank_lines && random.one_in(12)) texts.insert(texts.end(), random.below(4), "");  // a run of blank lines
  }
  return texts;
}

// The new file's lines: the old ones edited (kept, dropped, changed, with
// lines put in and runs moved), or lines of their own.
std::vector<std::string> edited(Random& random, const std::vector<std::string>& old_texts, unsigned most,
                                bool blank_lines) {
  if (random.one_in(3)) return random_texts(random, most, blank_lines);
  std::vector<std::string> texts;
  for (const std::string& text : old_texts) {
    unsigned what = random.below(10);
    if (what == 0) continue;
    if (what == 1) texts.push_back(random_text(random));
    if (what == 2) texts.push_back(text + "b");
    if (what != 2) texts.push_back(text);
  }
  if (texts.size() > 4 && random.one_in(2)) {
    size_t from = random.below(static_cast<unsigned>(texts.size()) / 2);
    std::rotate(texts.begin() + from, texts.begin() + from + 1 + random.below(3), texts.end());
  }
  return texts;
}

// The file of these lines: CR LF or bare line feeds, or each line either way;
// now and then no line end after the last line.
std::string file_of(Random& random, const std::vector<std::string>& texts) {
  unsigned style = random.below(3);
  std::string file;
  for (const std::string& text : texts) {
    bool crlf = style == 0 || (style == 2 && random.one_in(2));
    file += text + (crlf ? "\r\n" : "\n");
  }
  if (!file.empty() && random.one_in(4)) file.pop_back();
  return file;
}

constexpr ULONG kShowAll = 1, kLeading = 2, kTrailing = 4;

LookAhead plain_scan() {
  LookAhead look_ahead;
  look_ahead.indexed = false;
  return look_ahead;
}

LookAhead indexed_after(std::uint64_t walk_before_index, unsigned walk_first, unsigned walk_near) {
  LookAhead look_ahead;
  look_ahead.walk_before_index = walk_before_index;
  look_ahead.walk_first = walk_first;
  look_ahead.walk_near = walk_near;
  return look_ahead;
}

class LookAheadTest : public ::testing::Test {
 protected:
  // The reports of one comparison of the pair, its look-ahead done this way.
  std::vector<std::string> reports(const std::string& old_file, const std::string& new_file, ULONG options,
                                   const LookAhead& look_ahead) {
    TextOptions o;
    o.show_all = (options & kShowAll) != 0;
    o.ignore_leading = (options & kLeading) != 0;
    o.ignore_trailing = (options & kTrailing) != 0;
    o.look_ahead = look_ahead;
    return engine_test::compare_texts(old_file, new_file, o);
  }
};

TEST_F(LookAheadTest, IndexedScansReportWhatThePlainScanReports) {
  Random random{1994};
  int failures = 0;
  for (int pair = 0; pair < 3000 && failures < 3; ++pair) {
    // Most pairs are short and full of blank lines; some are longer with few
    // or none, so that the scans walk far and the index is built mid-run.
    bool long_pair = pair % 10 == 9;
    unsigned most = long_pair ? 150 : 24;
    bool blank_lines = !long_pair || random.one_in(2);
    std::vector<std::string> old_texts = random_texts(random, most, blank_lines);
    std::vector<std::string> new_texts = edited(random, old_texts, most, blank_lines);
    std::string old_file = file_of(random, old_texts);
    std::string new_file = file_of(random, new_texts);
    ULONG options = static_cast<ULONG>(pair % 8);

    std::vector<std::string> expected = reports(old_file, new_file, options, plain_scan());
    const LookAhead ways[] = {
        LookAhead{},             // as the worker runs it
        indexed_after(0, 0, 0),  // every scan asks the index
        indexed_after(random.below(60), random.below(4), random.below(6)),
    };
    for (const LookAhead& way : ways) {
      if (reports(old_file, new_file, options, way) == expected) continue;
      ++failures;
      ADD_FAILURE() << "pair " << pair << ", options " << options << ", walk before index "
                    << (way.walk_before_index ? std::to_string(*way.walk_before_index) : "default")
                    << ", walk first " << way.walk_first << ", near " << way.walk_near
                    << "\nold " << testing::PrintToString(old_file) << "\nnew " << testing::PrintToString(new_file);
      break;
    }
  }
}

TEST_F(LookAheadTest, AFileThatDiffersThroughoutIsReportedLineForLine) {
  // No blank line and no line in common: each scan runs to the end of a file,
  // far beyond what is walked before the index is built.
  std::string old_file, new_file;
  for (int i = 0; i < 3000; ++i) {
    old_file += "old " + std::to_string(i) + "\r\n";
    new_file += "new " + std::to_string(i) + "\r\n";
  }
  std::vector<std::string> found = reports(old_file, new_file, 0, {});
  ASSERT_EQ(found.size(), 6000u);
  EXPECT_EQ(found.front(), "Ins(#0000) new 0 ");
  EXPECT_EQ(found[2999], "Ins(#2999) new 2999 ");
  EXPECT_EQ(found[3000], "Del(#0000) old 0 ");
  EXPECT_EQ(found.back(), "Del(#2999) old 2999 ");
  EXPECT_EQ(reports(old_file, new_file, 0, plain_scan()), found);
}

// The index on its own: random lines of a few classes, some blank, every
// start line and class, against a walk.
TEST(LineIndex, StopsAtTheFirstLineOfTheClassOrBlankLine) {
  Random random{7};
  const std::vector<bool> blank_class = {false, false, true, false, false, true};
  const auto classes = static_cast<std::uint32_t>(blank_class.size());
  auto id_of = [&](std::uint32_t number) { return blank_class[number] ? number | kBlankClass : number; };
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(id_of(random.below(classes)));
  ids.push_back(4);  // no other line of class 4
  std::optional<LineIndex> index = LineIndex::build(ids, classes);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->lines(), ids.size());
  for (size_t from = 0; from <= ids.size(); ++from) {
    for (std::uint32_t number = 0; number < classes; ++number) {
      const std::uint32_t target = id_of(number);
      size_t walked = from;
      while (walked < ids.size() && ids[walked] != target && !(ids[walked] & kBlankClass)) ++walked;
      EXPECT_EQ(index->first_stop(from, target), walked) << "from " << from << " for class " << number;
    }
  }
}

}  // namespace
