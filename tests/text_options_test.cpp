// The text options that look past white space, case, end marks and lines
// that match a pattern: a table of cases under both matchings, and random
// pairs whose counts of deleted and inserted lines under Fewest Changes must
// be GNU diff's with --minimal and the same flags.
#include "engine/ignoredchanges.h"
#include "engine_fixture.h"
#include "random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::TextOptions;

// Each option is a bit of its own, so one number holds a set of them: kCase | kSpaceChange is 4 +
// 2 = 6.
enum Option : unsigned { kAllSpace = 1, kSpaceChange = 2, kCase = 4, kStripCr = 8, kTimestamps = 16 };

// Masking leaves the bit's own value, 4 for kCase, and anything but zero turns the option on. The
// matching is a separate argument so that one set of bits can be run both ways.
TextOptions options_of(unsigned bits, bool fewest) {
  TextOptions options;
  options.ignore_all_space = bits & kAllSpace;
  options.ignore_space_change = bits & kSpaceChange;
  options.ignore_case = bits & kCase;
  options.strip_trailing_cr = bits & kStripCr;
  // Anchored at both ends, the pattern takes "ts 22" but neither "ts 4 x" nor "TS 3".
  if (bits & kTimestamps) options.ignore_matching = {"^ts [0-9]*$"};
  options.fewest_changes = fewest;
  return options;
}

// One row serves both matchings. Empty reports also mean that the verdict must be "same", and
// empty walk_reports mean that the default matching gives the same list as Fewest Changes.
struct OptionCase {
  const char* what;
  std::string old_file;
  std::string new_file;
  unsigned options;
  std::vector<std::string> reports;  // under Fewest Changes
  // Under the default matching, where it lists them in another order.
  std::vector<std::string> walk_reports = {};
};

std::vector<OptionCase> option_cases() {
  return {
      {"tabs against spaces, all white space ignored", "if (a)\n\treturn b;\n", "if(a)\n    return  b;\n",
       kAllSpace, {}},
      {"tabs against spaces, amount of white space ignored", "\tx = 1;\n", "    x =  1;\n", kSpaceChange, {}},
      {"white space put in between letters still counts with -b", "ab\n", "a b\n", kSpaceChange,
       {"Del(#0000) ab ", "Ins(#0000) a b "},
       {"Ins(#0000) a b ", "Del(#0000) ab "}},
      {"trailing tabs", "end\t\t\n", "end\n", kSpaceChange, {}},
      {"trailing tabs, -w", "end\t \t\n", "end\n", kAllSpace, {}},
      {"case in the middle of a line", "Hello World\n", "hello wORLD\n", kCase, {}},
      {"case with white space folded", "A  B\n", "a b\n", kCase | kSpaceChange, {}},
      {"case not ignored", "x\nAb\n", "x\nab\n", 0, {"Del(#0001) Ab ", "Ins(#0001) ab "},
       {"Ins(#0001) ab ", "Del(#0001) Ab "}},
      {"CR LF against LF in the middle of a file", "a\nb\r\nc\r\nd\n", "a\nb\nc\nd\n", kStripCr, {}},
      {"CR LF against LF, end marks counting", "a\nb\r\nc\n", "a\nb\nc\n", 0,
       {"Del(#0001) b ", "Ins(#0001) b "},
       {"Ins(#0001) b ", "Del(#0001) b "}},
      {"an end mark is white space to -w", "a\r\n", "a\n", kAllSpace, {}},
      {"a change whose lines all match is left out, one where only some do is not",
       "keep\nts 1\nmid\nts 2\nold\n", "keep\nts 9\nmid\nts 8\nnew\n", kTimestamps,
       {"Del(#0003) ts 2 ", "Del(#0004) old ", "Ins(#0003) ts 8 ", "Ins(#0004) new "},
       {"Ins(#0003) ts 8 ", "Ins(#0004) new ", "Del(#0003) ts 2 ", "Del(#0004) old "}},
      {"matching lines deleted only", "a\nts 1\nts 2\nb\n", "a\nb\n", kTimestamps, {}},
      {"both files empty", "", "", kAllSpace | kCase | kStripCr | kTimestamps, {}},
      {"an empty file against one line", "", "x\n", kAllSpace, {"Ins(#0000) x "}},
  };
}

TEST(TextOptions, EachOptionUnderBothMatchings) {
  for (const OptionCase& row : option_cases()) {
    for (const bool fewest : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (fewest ? ", Fewest Changes" : ", default matching"));
      std::atomic<bool> stop{false};
      // Called with a stop flag, compare_texts returns the whole run, verdict included; without
      // one it gives just the reports. The flag stays false here, so each run goes to its end.
      const engine_test::TextRun run =
          engine_test::compare_texts(row.old_file, row.new_file, options_of(row.options, fewest), stop);
      // The condition groups as (fewest || walk_reports.empty()), so walk_reports counts only for
      // the default matching and only where a row fills it.
      EXPECT_EQ(run.reports, fewest || row.walk_reports.empty() ? row.reports : row.walk_reports);
      // Differences that the options pass over must also leave the verdict at "same", not merely
      // go unreported.
      EXPECT_EQ(run.outcome.verdict, row.reports.empty() ? engine::Verdict::same : engine::Verdict::differ);
    }
  }
}

// The two lines are equal only after white space is dropped and case folded, yet the report must
// hold the old file's own bytes, tab and capital included.
TEST(TextOptions, ShowAllKeepsTheEqualLinesAsTheyStandInTheFile) {
  TextOptions options = options_of(kAllSpace | kCase, false);
  options.show_all = true;
  EXPECT_EQ(engine_test::compare_texts("A\tb\n", "ab\n", options), std::vector<std::string>{"0000/0000 A\tb "});
}

// Case is folded eight bytes at a time: only 'A' to 'Z' become small, the
// bytes next to them ('@', '[') and Latin-1 capitals stay as they are, in
// lines that run over several words.
TEST(TextOptions, IgnoringCaseFoldsTheAsciiCapitalsOnly) {
  struct Row {
    const char* old_line;
    const char* new_line;
    bool same;
  };
  // '@' and '`' differ in bit 0x20 alone, as 'A' and 'a' do, and so do '[' and '{' and the bytes
  // C9 and E9. Setting that bit without a check of the range would make those rows equal. The row
  // ending in Z has its capital in the ninth byte, just past the first eight. The last row shows
  // that folding case leaves the number of spaces significant.
  const Row rows[] = {
      {"The QUICK brown Fox jumps OVER the lazy DOG", "the quick BROWN fox JUMPS over THE LAZY dog", true},
      {"@", "`", false},
      {"x[", "x{", false},
      {"12345678Z", "12345678z", true},
      {"Caf\xC9", "caf\xE9", false},
      {"a  B", "A b", false},
  };
  for (const Row& row : rows) {
    for (const bool fewest : {false, true}) {
      SCOPED_TRACE(std::string(row.old_line) + " against " + row.new_line + (fewest ? ", Fewest Changes" : ""));
      std::atomic<bool> stop{false};
      const engine_test::TextRun run = engine_test::compare_texts(std::string(row.old_line) + "\n",
                                                                  std::string(row.new_line) + "\n",
                                                                  options_of(kCase, fewest), stop);
      EXPECT_EQ(run.outcome.verdict, row.same ? engine::Verdict::same : engine::Verdict::differ);
    }
  }
}

TEST(TextOptions, APatternThatCannotBeCompiledIsNamedWithItsReason) {
  try {
    // The interval opened by \{ is never closed, which makes the second pattern invalid. The valid
    // one before it shows that the message names the pattern at fault and not simply the first.
    engine::LinePatterns patterns({"ok", "a\\{1"}, false);
    FAIL() << "no error";
  } catch (const std::invalid_argument& bad) {
    // The test looks for the pattern's text and leaves the wording of the reason open; a failure
    // prints the whole message.
    EXPECT_NE(std::string(bad.what()).find("a\\{1"), std::string::npos) << bad.what();
  }
}

// ---------------------------------------------------------------------------
// Against GNU diff

// Lines that the options can tell apart or not: white space of every kind,
// case, carriage returns, timestamps.
std::string random_line(test_random::Random& random) {
  static const char* const texts[] = {"a",  "A",    "a b",     "a  b", "a\tb", "ab",   " a", "\ta",  "a ",
                                      "a\t", "A B", "",        " ",    "\t",   "b",    "B",  "x y",  "X  Y",
                                      "ts 1", "ts 22", "TS 3", "ts 4 x", "a\f", "\va", "c"};
  std::string line = texts[random.below(sizeof texts / sizeof *texts)];
  // The carriage return goes before the line feed, so about a quarter of the lines end in CR LF,
  // and an empty text then becomes a line holding a carriage return alone.
  if (random.one_in(4)) line += '\r';
  // Every line gets its line feed, so no file ends in an open line, which diff would count as
  // different from the same text with a line end.
  return line + '\n';
}

std::string random_file(test_random::Random& random, unsigned most) {
  std::string file;
  // The count runs from 0 to most, both included, so empty files come up as well.
  for (unsigned n = random.below(most + 1); n > 0; --n) file += random_line(random);
  return file;
}

// Deleted and inserted lines in diff's normal output.
struct Counts {
  size_t deleted = 0;
  size_t inserted = 0;
  bool operator==(const Counts&) const = default;
};

// No value means that the counts cannot be used: the pipe did not open, diff did not exit
// normally, or its status was above 1. Status 0 (no differences) and 1 (differences) are both good
// answers.
std::optional<Counts> diff_counts(const std::string& flags, const std::string& old_path,
                                  const std::string& new_path) {
  // The C locale makes diff work on single bytes, so its idea of letters and white space does not
  // change with the machine's settings.
  const std::string command = "LC_ALL=C diff --minimal " + flags + " '" + old_path + "' '" + new_path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  Counts counts;
  char line[4096];
  // fgets hands over at most 4095 bytes, so a longer line comes in pieces. Only the first piece
  // starts with diff's mark; a '<' that opens a later piece is text and must not be counted.
  bool line_start = true;
  while (std::fgets(line, sizeof line, pipe)) {
    if (line_start && line[0] == '<') ++counts.deleted;
    if (line_start && line[0] == '>') ++counts.inserted;
    line_start = std::strchr(line, '\n') != nullptr;
  }
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
  return counts;
}

bool diff_installed() { return std::system("diff --version >/dev/null 2>&1") == 0; }

// Not -I: which changes it leaves out depends on how the lines are grouped
// into changes, and where several shortest scripts exist, diff's choice among
// them is its own; the table above holds -I's cases.
TEST(TextOptions, FewestChangesCountsWhatDiffMinimalCounts) {
  if (!diff_installed()) GTEST_SKIP() << "GNU diff is not installed";
  struct Flags {
    const char* diff;
    unsigned ours;
  };
  // Both members of a row must ask for the same thing, or the counts would differ without a fault
  // in the matching.
  const Flags flag_sets[] = {
      {"", 0},
      {"-w", kAllSpace},
      {"-b", kSpaceChange},
      {"-i", kCase},
      {"--strip-trailing-cr", kStripCr},
      {"-b -i", kSpaceChange | kCase},
      {"-w --strip-trailing-cr", kAllSpace | kStripCr},
      {"-b --strip-trailing-cr -i", kSpaceChange | kStripCr | kCase},
  };
  engine_test::TempDir dir;
  // A fixed seed gives the same files in each run, so the pair number in a failure message finds
  // them again.
  test_random::Random random{2111};
  int failures = 0;
  for (int pair = 0; pair < 400 && failures < 3; ++pair) {
    // Every fifth pair may have up to 120 old lines. As 5 and the 8 flag sets share no factor, the
    // long files reach each set: pairs 4, 9 and 14 use sets 4, 1 and 6.
    const std::string old_file = random_file(random, pair % 5 == 4 ? 120 : 20);
    // About a third of the pairs are unrelated files; in the others the new file is the old one
    // with 0 to 6 lines added at its end.
    const std::string new_file = random.one_in(3) ? random_file(random, 20) : old_file + random_file(random, 6);
    const std::string old_path = dir.write("old", old_file);
    const std::string new_path = dir.write("new", new_file);
    const Flags& flags = flag_sets[pair % (sizeof flag_sets / sizeof *flag_sets)];
    const std::optional<Counts> expected = diff_counts(flags.diff, old_path, new_path);
    // This must be fatal, since expected is dereferenced below.
    ASSERT_TRUE(expected) << "diff did not run";
    Counts found;
    for (const std::string& report : engine_test::compare_texts(old_file, new_file, options_of(flags.ours, true))) {
      found.deleted += report.starts_with("Del(#");
      found.inserted += report.starts_with("Ins(#");
    }
    // Shortest scripts may choose different lines but match equally many, and each count is a
    // file's lines less the matched ones. So the counts must agree even where the scripts do not.
    if (found == *expected) continue;
    ++failures;
    ADD_FAILURE() << "pair " << pair << " with \"" << flags.diff << "\": diff deletes " << expected->deleted
                  << " and inserts " << expected->inserted << ", we delete " << found.deleted << " and insert "
                  << found.inserted << "\nold:\n"
                  << testing::PrintToString(old_file) << "\nnew:\n"
                  << testing::PrintToString(new_file);
  }
}

}  // namespace
