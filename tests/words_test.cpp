// Lines compared by their words: how the lines of a change face each other,
// and which words of a pair are marked.
#include "engine/pairing.h"
#include "engine/words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::ByteSpan;
using engine::PairedRow;

// A layout as the table below writes it: "0|1" old line 0 faces new line 1,
// "2|" old line 2 faces a band; "in order" for the layout in order.
std::vector<std::string> layout_of(const std::vector<std::string_view>& old_lines,
                                   const std::vector<std::string_view>& new_lines) {
  // An empty result is the engine's way of saying "in order", so it gets a text of its own. A row
  // set that merely pairs 0 with 0 would come out as "0|0" and fail a case that expects "in
  // order".
  const std::vector<PairedRow> rows = engine::pair_lines(old_lines, new_lines);
  if (rows.empty()) return {"in order"};
  std::vector<std::string> out;
  // A missing side prints as nothing, so the row {kNoLine, 0} becomes "|0" and {2, kNoLine}
  // becomes "2|".
  auto index = [](std::uint32_t i) { return i == PairedRow::kNoLine ? std::string() : std::to_string(i); };
  for (const PairedRow& row : rows) out.push_back(index(row.old_index) + "|" + index(row.new_index));
  return out;
}

TEST(Pairing, SimilarLinesOfAChangeFaceEachOther) {
  struct Case {
    const char* name;
    std::vector<std::string_view> old_lines, new_lines;
    std::vector<std::string> rows;
  };
  // In the spelled-out layouts, each line of either side appears exactly once and the indices on
  // each side only rise; a band takes up the difference. Five old lines against six new ones give
  // six rows, the first being "|0" for the added "if lines:".
  const Case cases[] = {
      {"re-indented block under a new line",
       {"for line in lines:", "    total += len(line)", "    count += 1", "", "    print(total)"},
       {"if lines:", "    for line in lines:", "        total += len(line)", "        count += 1", "",
        "        print(total)"},
       {"|0", "0|1", "1|2", "2|3", "3|4", "4|5"}},
      {"one changed line among others", {"width = 70"}, {"width = 72"}, {"in order"}},
      {"one line edited in place, whatever it shares", {"x = compute(a)"}, {"print('done')"}, {"in order"}},
      {"a line taken out before an edited one",
       {"import os", "def wrap(text, width):", "    return text[:width]"},
       {"def wrap_text(text, width):", "    return text[:width]"},
       {"0|", "1|0", "2|1"}},
      {"unrelated lines stand in order, as lines replaced", {"alpha beta gamma", "delta epsilon"},
       {"one two three", "four five six", "seven"}, {"in order"}},
      {"lines put in among similar ones",
       {"red green blue", "cyan magenta yellow"},
       {"red green blue", "something new here", "cyan magenta yellow"},
       {"0|0", "|1", "1|2"}},
      {"blank lines face each other when nothing better does",
       {"first paragraph line", "", "second paragraph line"},
       {"", "first paragraph line", "", "second paragraph line"},
       {"|0", "0|1", "1|2", "2|3"}},
  };
  for (const Case& c : cases) {
    // The checks below don't stop the loop, so the trace is what tells which case a failure
    // belongs to.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layout_of(c.old_lines, c.new_lines), c.rows);
  }
}

// Lines of a block moved elsewhere face bands, wherever they stand and
// whatever stands beside them.
TEST(Pairing, LinesMovedElsewhereFaceBands) {
  const std::vector<std::string_view> old_lines = {"def wrap(text):", "    return text.split()"};
  const std::vector<std::string_view> new_lines = {"def shorten(text):", "    return text[:40]", "x = 1"};
  const std::vector<bool> old_alone = {false, false}, new_alone = {true, true, false};
  const std::vector<PairedRow> rows = engine::pair_lines(old_lines, new_lines, old_alone, new_alone);
  const std::uint32_t none = PairedRow::kNoLine;
  EXPECT_EQ(rows, (std::vector<PairedRow>{{none, 0}, {none, 1}, {0, 2}, {1, none}}));
}

// A change too big to align is laid out in order, however alike its lines.
TEST(Pairing, AChangeTooBigToAlignIsLaidOutInOrder) {
  std::vector<std::string> old_text, new_text;
  for (int i = 0; i < 300; ++i) {
    old_text.push_back("item" + std::to_string(i));
    new_text.push_back("    item" + std::to_string(i));
  }
  // The extra line shifts the new side by one, so old line i matches new line i + 1. It must go in
  // before the views are taken, since inserting moves the strings and would leave earlier views
  // dangling.
  new_text.insert(new_text.begin(), "if items:");
  const std::vector<std::string_view> old_lines(old_text.begin(), old_text.end());
  const std::vector<std::string_view> new_lines(new_text.begin(), new_text.end());
  EXPECT_FALSE(engine::worth_pairing(old_lines.size(), new_lines.size()));
  EXPECT_TRUE(engine::pair_lines(old_lines, new_lines).empty());
  // The same, small enough: each line faces its re-indented self.
  const std::vector<PairedRow> rows =
      engine::pair_lines(std::span(old_lines).first(100), std::span(new_lines).first(101));
  // This one is an ASSERT because the checks below index rows 0 to 100 and would read past the end
  // of a shorter result.
  ASSERT_EQ(rows.size(), 101u);
  EXPECT_EQ(rows[0], (PairedRow{PairedRow::kNoLine, 0}));
  for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(rows[i + 1], (PairedRow{i, i + 1}));
}

TEST(WordMarks, ChangedWordsAreMarkedNotTheirLetters) {
  struct Case {
    const char* name;
    const char* old_text;
    const char* new_text;
    // Spans are a byte offset and a length within their own line; the third value, true, appears
    // where only white space differs.
    std::vector<ByteSpan> old_spans, new_spans;
  };
  // A word replaced by another is marked whole, but one that only grows is marked where it grew:
  // "_text" starts at byte 8 of the new line and is 5 bytes long, while the old line has no mark.
  // In the "share little" case the marks start after the common "12 " and stop before the final
  // "a" both lines end in, hence 16 of the last 17 bytes and 18 of the last 19.
  const Case cases[] = {
      {"prose: a rewritten phrase is one mark", "Also, for each file the tool reads",
       "For every file the tool reads", {{0, 14}}, {{0, 9}}},
      {"prose: one word changed", "the quick brown fox", "the slow brown fox", {{4, 5}}, {{4, 4}}},
      {"code: a renamed function", "def wrap(text, width):", "def wrap_text(text, width):", {}, {{8, 5}}},
      {"numbers: only the digits that changed", "width = 70", "width = 72", {{9, 1}}, {{9, 1}}},
      {"numbers: a longer number", "total 10", "total 1000", {}, {{8, 2}}},
      {"white space only: the added indentation, quietly", "    return x", "        return x", {},
       {{4, 4, true}}},
      {"white space inside a line", "a = b", "a  =  b", {}, {{2, 1, true}, {5, 1, true}}},
      {"lines that share little are marked whole", "12 golf foxtrot lima", "12 charlie bravo india", {{3, 16}},
       {{3, 18}}},
      {"same", "same", "same", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::LineChanges changes = engine::changed_words(c.old_text, c.new_text);
    EXPECT_EQ(changes.old_spans, c.old_spans);
    EXPECT_EQ(changes.new_spans, c.new_spans);
  }
}

TEST(WordMarks, TokensAreWordsSpacesAndSingleMarks) {
  // The two spaces form one token, but the two commas stay separate. The last two bytes are one
  // UTF-8 letter, which must stay in the same token as the "c" before it.
  const std::string_view text = "a1  b,,c\xC3\xA9";
  std::vector<std::string> tokens;
  for (const engine::Token& t : engine::tokens_of(text)) tokens.emplace_back(text.substr(t.first, t.count));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a1", "  ", "b", ",", ",", "c\xC3\xA9"}));
}

}  // namespace
