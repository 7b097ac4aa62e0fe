// The text results laid out side by side: every line of both files on a row
// in file order, matched lines facing each other, changes facing bands or the
// lines that took their place; and the bytes that differ inside a changed pair.
#include "engine/sidebyside.h"
#include "engine_fixture.h"
#include "random.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Alignment;
using engine::SideKind;
using engine::TextOptions;
using engine::TextResults;

std::string file_of(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) file += line + "\n";
  return file;
}

void run_into(TextResults& results, const std::string& old_file, const std::string& new_file,
              TextOptions options) {
  options.line_tables = true;
  auto old_image = engine_test::image_of(old_file), new_image = engine_test::image_of(new_file);
  results.begin_run(old_image, new_image);
  std::atomic<bool> stop{false};
  engine::TextWriter out(results);
  engine::compare_text(*old_image, *new_image, options, stop, out);
}

// One side of a row as the table below writes it: "=a" matched, "-a"
// deleted, "+a" inserted, ".a" passed over, nothing for a band.
std::string side_text(const Alignment& alignment, size_t row, bool new_side) {
  const engine::AlignedRow aligned = alignment.row(row);
  const engine::SideLine& side = new_side ? aligned.new_side : aligned.old_side;
  const char marks[] = {' ', '.', '=', '-', '+'};
  if (side.kind == SideKind::band) return "";
  return marks[static_cast<int>(side.kind)] + std::string(alignment.text(row, new_side));
}

std::vector<std::string> rows_of(const Alignment& alignment) {
  std::vector<std::string> rows;
  for (size_t row = 0; row < alignment.rows(); ++row)
    rows.push_back(side_text(alignment, row, false) + "|" + side_text(alignment, row, true));
  return rows;
}

struct AlignmentCase {
  const char* name;
  std::vector<std::string> old_lines, new_lines;
  bool fewest = false;
  bool ignore_blank = false;
  std::vector<std::string> rows;
};

TEST(SideBySide, RowsPairTheLinesOfBothFilesAsTheComparisonMatchedThem) {
  const AlignmentCase cases[] = {
      {"insert", {"a", "b", "c"}, {"a", "x", "b", "c"}, false, false, {"=a|=a", "|+x", "=b|=b", "=c|=c"}},
      {"delete", {"a", "x", "b"}, {"a", "b"}, false, false, {"=a|=a", "-x|", "=b|=b"}},
      {"change", {"a", "b", "c"}, {"a", "B", "c"}, false, false, {"=a|=a", "-b|+B", "=c|=c"}},
      {"longer change", {"a", "b", "c", "d"}, {"a", "B", "d"}, false, false, {"=a|=a", "-b|+B", "-c|", "=d|=d"}},
      {"both ends", {"x", "a", "b", "y"}, {"X", "a", "b", "Y"}, false, false,
       {"-x|+X", "=a|=a", "=b|=b", "-y|+Y"}},
      {"all deleted", {"a", "b"}, {}, false, false, {"-a|", "-b|"}},
      {"all inserted", {}, {"a"}, false, false, {"|+a"}},
      {"blank passed over on one side", {"a", "", "b"}, {"a", "b"}, false, false, {"=a|=a", ".|", "=b|=b"}},
      {"blank passed over on both", {"a", "  ", "b"}, {"a", "", "b"}, false, false, {"=a|=a", ".  |.", "=b|=b"}},
      {"blank lines taken out", {"a", "", "b", "c"}, {"a", "b", "C"}, false, true,
       {"=a|=a", ".|", "=b|=b", "-c|+C"}},
      {"fewest changes", {"a", "b", "c", "d"}, {"b", "c", "x", "d"}, true, false,
       {"-a|", "=b|=b", "=c|=c", "|+x", "=d|=d"}},
      {"fewest changes, both ends", {"x", "a", "y"}, {"X", "a", "Y"}, true, false, {"-x|+X", "=a|=a", "-y|+Y"}},
      {"fewest changes, blank lines left out", {"a", "", "b"}, {"a", "b", "c"}, true, true,
       {"=a|=a", ".|", "=b|=b", "|+c"}},
  };
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextResults results;
    TextOptions options;
    options.fewest_changes = c.fewest;
    options.ignore_blank_lines = c.ignore_blank;
    run_into(results, file_of(c.old_lines), file_of(c.new_lines), options);
    Alignment alignment(results);
    EXPECT_EQ(alignment.update(), Alignment::Update::grown);
    EXPECT_EQ(rows_of(alignment), c.rows);
    EXPECT_EQ(alignment.update(), Alignment::Update::none);
  }
}

// The lines are read by their numbers through a table that keeps every 64th
// line's start: lines far into a file, with and without blank lines taken out.
TEST(SideBySide, LinesFarIntoTheFilesReadAsTheyStand) {
  std::vector<std::string> old_lines, new_lines;
  for (int i = 0; i < 300; ++i) {
    const std::string line = i % 10 == 5 ? "" : "line " + std::to_string(i);
    old_lines.push_back(line);
    new_lines.push_back(i == 250 ? "changed" : line);
  }
  for (bool ignore_blank : {false, true}) {
    SCOPED_TRACE(ignore_blank);
    TextResults results;
    TextOptions options;
    options.ignore_blank_lines = ignore_blank;
    run_into(results, file_of(old_lines), file_of(new_lines), options);
    Alignment alignment(results);
    alignment.update();
    ASSERT_EQ(alignment.rows(), 300u);
    EXPECT_EQ(side_text(alignment, 250, false), "-line 250");
    EXPECT_EQ(side_text(alignment, 250, true), "+changed");
    EXPECT_EQ(side_text(alignment, 299, true), "=line 299");
    EXPECT_EQ(side_text(alignment, 199, false), "=line 199");  // backwards, then a jump
    EXPECT_EQ(side_text(alignment, 1, false), "=line 1");
    EXPECT_EQ(alignment.row(255).old_side.kind, SideKind::passed);
    EXPECT_EQ(alignment.next_change(SIZE_MAX), 250u);
    EXPECT_EQ(alignment.next_change(250), SIZE_MAX);
    EXPECT_EQ(alignment.previous_change(251), 250u);
    EXPECT_EQ(alignment.previous_change(250), SIZE_MAX);
  }
}

// The rows walked in order: each side's lines counted (each must be the one
// after the line before), deleted and inserted lines counted, and no row
// without a line or with a matched line facing anything but one.
struct RowWalk {
  std::uint32_t lines[2] = {0, 0};
  std::uint64_t deleted = 0, inserted = 0;
};
RowWalk walk_rows(const Alignment& alignment) {
  RowWalk walk;
  for (size_t row = 0; row < alignment.rows(); ++row) {
    const engine::AlignedRow aligned = alignment.row(row);
    const engine::SideLine sides[2] = {aligned.old_side, aligned.new_side};
    EXPECT_TRUE(sides[0].kind != SideKind::band || sides[1].kind != SideKind::band) << "row " << row;
    for (int side = 0; side < 2; ++side) {
      if (sides[side].kind == SideKind::band) continue;
      EXPECT_EQ(sides[side].line, walk.lines[side]++) << "row " << row;
    }
    walk.deleted += sides[0].kind == SideKind::deleted;
    walk.inserted += sides[1].kind == SideKind::inserted;
    EXPECT_EQ(sides[0].kind == SideKind::equal, sides[1].kind == SideKind::equal) << "row " << row;
  }
  return walk;
}

// Calls check over `count` random pairs, each compared under options of its
// own and laid out; the generator goes on to the check.
template <class Check>
void for_random_pairs(std::uint64_t seed, int count, Check check) {
  test_random::Random random{seed};
  for (int pair = 0; pair < count; ++pair) {
    SCOPED_TRACE(pair);
    const std::string old_file = test_random::random_text_file(random, 12);
    const std::string new_file = test_random::random_text_file(random, 12);
    TextResults results;
    run_into(results, old_file, new_file, engine_test::text_options_of(static_cast<unsigned>(pair)));
    Alignment alignment(results);
    alignment.update();
    check(random, old_file, new_file, results, alignment);
  }
}

// Over random pairs, under every option and both matchings, the rows hold
// every line of both files once, in file order, and as many deleted and
// inserted lines as were reported.
TEST(SideBySide, EveryLineOfBothFilesStandsOnOneRowInFileOrder) {
  for_random_pairs(15, 1500, [](test_random::Random&, const std::string& old_file, const std::string& new_file,
                                const TextResults& results, const Alignment& alignment) {
    const RowWalk walk = walk_rows(alignment);
    const auto lines_in = [](const std::string& file) {
      return static_cast<std::uint32_t>(std::count(file.begin(), file.end(), '\n') +
                                        (!file.empty() && file.back() != '\n'));
    };
    ASSERT_EQ(walk.lines[0], lines_in(old_file));
    ASSERT_EQ(walk.lines[1], lines_in(new_file));
    ASSERT_EQ(walk.deleted, results.counts().deleted);
    ASSERT_EQ(walk.inserted, results.counts().inserted);
  });
}

// While a run goes on the rows grow with what is handed over, a change still
// being reported included; emptying the results replaces them.
TEST(SideBySide, RowsGrowWhileARunGoesOnAndGoWithTheResults) {
  TextResults results;
  auto old_image = engine_test::image_of("a\nb\nc\nd\n"), new_image = engine_test::image_of("a\nb\nX\nd\n");
  results.begin_run(old_image, new_image);
  Alignment alignment(results);
  EXPECT_EQ(alignment.update(), Alignment::Update::none);

  const engine::MatchRun first{0, 0, 2};
  results.append_matches(&first, 1);
  EXPECT_EQ(alignment.update(), Alignment::Update::grown);
  EXPECT_EQ(alignment.rows(), 2u);

  engine::TextReport deleted{};
  deleted.kind = static_cast<std::uint64_t>(engine::ReportKind::deleted);
  deleted.old_line = 2;
  deleted.new_line = 2;
  results.append(&deleted, 1);
  EXPECT_EQ(alignment.update(), Alignment::Update::grown);
  ASSERT_EQ(alignment.rows(), 3u);
  EXPECT_EQ(alignment.row(2).old_side.kind, SideKind::deleted);
  EXPECT_EQ(alignment.row(2).new_side.kind, SideKind::band);
  EXPECT_EQ(alignment.next_change(SIZE_MAX), 2u);

  engine::TextReport inserted = deleted;
  inserted.kind = static_cast<std::uint64_t>(engine::ReportKind::inserted);
  inserted.old_line = 3;
  results.append(&inserted, 1);
  EXPECT_EQ(alignment.update(), Alignment::Update::grown);  // the change's row gains its new side
  EXPECT_EQ(alignment.rows(), 3u);
  EXPECT_EQ(alignment.row(2).new_side.kind, SideKind::inserted);

  const engine::MatchRun last{3, 3, 1};
  results.append_matches(&last, 1);
  results.end_run(true);
  EXPECT_EQ(alignment.update(), Alignment::Update::grown);
  EXPECT_EQ(alignment.rows(), 4u);

  results.clear();
  EXPECT_EQ(alignment.update(), Alignment::Update::replaced);
  EXPECT_EQ(alignment.rows(), 0u);
}

// A reader sees a block's reports and the matches found with them together:
// reports that follow a match it cannot see yet would otherwise be taken for a
// change still open, and the side-by-side rows of that run would be wrong.
TEST(SideBySide, AReaderSeesTheReportsAndMatchesOfABlockTogether) {
  TextResults results;
  auto image = engine_test::image_of("a\n");
  results.begin_run(image, image);
  constexpr std::uint32_t kPairs = 64 * engine::TextWriter::kBlock;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    engine::TextWriter out(results);
    engine::TextReport deleted{};
    deleted.kind = static_cast<std::uint64_t>(engine::ReportKind::deleted);
    for (std::uint32_t i = 0; i < kPairs; ++i) {
      out.matched(2 * i, i);  // each match stands alone, then one deleted line
      deleted.old_line = 2 * i + 1;
      deleted.new_line = i + 1;
      out.add(deleted);
    }
    out.finish();
    written = true;
  });
  size_t torn = 0, looks = 0;
  while (!written) {
    const TextResults::RunFacts facts = results.run_facts(0);
    ++looks;
    if (facts.end_report != facts.end_match) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0u) << "of " << looks << " looks";
  EXPECT_EQ(results.run_facts(0).end_match, kPairs);
  EXPECT_EQ(results.run_facts(0).end_report, kPairs);
}

// The rows are the latest run's: the next run replaces them, also after a
// run that ended without saying so (it ran out of memory).
TEST(SideBySide, ARunThatNeverSaidItEndedGivesWayToTheNext) {
  TextResults results;
  auto image = engine_test::image_of("a\nb\n");
  results.begin_run(image, image);
  const engine::MatchRun first{0, 0, 1};
  results.append_matches(&first, 1);
  Alignment alignment(results);
  alignment.update();
  EXPECT_EQ(alignment.rows(), 1u);
  run_into(results, "x\n", "y\n", {});
  EXPECT_EQ(alignment.update(), Alignment::Update::replaced);
  EXPECT_EQ(rows_of(alignment), (std::vector<std::string>{"-x|+y"}));
  run_into(results, "x\n", "x\n", {});
  EXPECT_EQ(alignment.update(), Alignment::Update::replaced);
  EXPECT_EQ(alignment.rows(), 1u);
}

// The moved lines of all rows, as "old 7 > new 1" (counted from 1), once each.
std::vector<std::string> moved_lines(const Alignment& alignment) {
  std::vector<std::string> moved;
  for (size_t row = 0; row < alignment.rows(); ++row) {
    const engine::SideLine side = alignment.row(row).old_side;
    if (!side.moved) continue;
    moved.push_back("old " + std::to_string(side.line + 1) + " > new " + std::to_string(side.partner + 1));
    // The other end names this line back, and its row is the other end's.
    const size_t other = alignment.partner_row(row, false);
    EXPECT_NE(other, SIZE_MAX);
    if (other == SIZE_MAX) continue;
    EXPECT_TRUE(alignment.row(other).new_side.moved);
    EXPECT_EQ(alignment.row(other).new_side.line, side.partner);
    EXPECT_EQ(alignment.row(other).new_side.partner, side.line);
    EXPECT_EQ(alignment.partner_row(other, true), row);
  }
  return moved;
}

TEST(SideBySide, BlocksMovedElsewhereAreFoundAtBothEnds) {
  const std::vector<std::string> function = {"def shorten(text):", "    cut = text[:40]", "    return cut + '...'"};
  const std::vector<std::string> rest = {"import os", "def wrap(text):", "    lines = text.split()", "    return lines",
                                         "def main():", "    run()"};
  auto joined = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  std::vector<std::string> edited = function;
  edited.insert(edited.begin() + 1, "    # keep forty characters");
  const std::vector<std::string> long_function = joined({function, {"    # one", "    # two", "    # three"}});
  std::vector<std::string> long_edited = long_function;
  long_edited[3] = "    # ONE";
  const std::vector<std::string> braces = {"}", "}", "}"};
  struct Case {
    const char* name;
    std::vector<std::string> old_lines, new_lines;
    std::vector<std::string> moved;
    size_t blocks;
  };
  const Case cases[] = {
      {"moved up", joined({rest, function}), joined({function, rest}),
       {"old 7 > new 1", "old 8 > new 2", "old 9 > new 3"}, 1},
      {"moved down", joined({function, rest}), joined({rest, function}),
       {"old 1 > new 7", "old 2 > new 8", "old 3 > new 9"}, 1},
      // The edited line splits the block; a part of fewer than three lines
      // is not a move.
      {"moved and edited", joined({rest, long_function}), joined({long_edited, rest}),
       {"old 7 > new 1", "old 8 > new 2", "old 9 > new 3"}, 1},
      {"moved and a line put in", joined({rest, function}), joined({edited, rest}), {}, 0},
      {"repeated lines are no move", joined({{"import os"}, braces, {"a", "b", "c", "d"}}),
       joined({{"import os", "a", "b", "c", "d"}, braces}), {}, 0},
  };
  for (const Case& c : cases) {
    for (bool fewest : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fewest ? ", fewest changes" : ""));
      TextResults results;
      TextOptions options;
      options.fewest_changes = fewest;
      run_into(results, file_of(c.old_lines), file_of(c.new_lines), options);
      Alignment alignment(results);
      alignment.update();
      EXPECT_EQ(moved_lines(alignment), c.moved);
      EXPECT_EQ(alignment.moved_blocks(0), c.blocks);
    }
  }
}

// The forward walk takes a whole module after its first lines as one change:
// a function moved up within it is still a move, and it faces bands.
TEST(SideBySide, ABlockMovedWithinOneChangeIsAMove) {
  const std::vector<std::string> shorten = {"def shorten(text, limit=40):", "    if len(text) <= limit:",
                                            "        return text", "    return text[: limit - 3] + '...'"};
  const std::vector<std::string> wrap = {"def wrap(text, width=MAX_WIDTH):", "    return textwrap.wrap(text, width)"};
  const std::vector<std::string> wrap_text = {"def wrap_text(text, width=MAX_WIDTH):",
                                              "    return textwrap.wrap(text, width)"};
  const std::vector<std::string> indent = {"def indent_lines(lines):", "    result = []", "    for line in lines:",
                                           "        result.append('  ' + line)", "    return result"};
  auto module = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines = {"import textwrap", "", "MAX_WIDTH = 70"};
    for (const auto& part : parts) {
      lines.push_back("");
      lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
  };
  TextResults results;
  std::vector<std::string> new_lines = module({shorten, wrap_text, indent});
  new_lines[2] = "MAX_WIDTH = 72";
  run_into(results, file_of(module({wrap, indent, shorten})), file_of(new_lines), {});
  Alignment alignment(results);
  alignment.update();
  EXPECT_EQ(moved_lines(alignment), (std::vector<std::string>{"old 13 > new 4", "old 14 > new 5", "old 15 > new 6",
                                                              "old 16 > new 7", "old 17 > new 8"}));
  EXPECT_EQ(alignment.moved_blocks(0), 1u);
  for (size_t row = 0; row < alignment.rows(); ++row)
    if (alignment.row(row).new_side.moved) {
      EXPECT_EQ(alignment.row(row).old_side.kind, SideKind::band) << row;
    }
}

// Every row with its lines' numbers (from 1): "=2:b|=2:b".
std::vector<std::string> numbered_rows_of(const Alignment& alignment) {
  std::vector<std::string> rows;
  for (size_t row = 0; row < alignment.rows(); ++row) {
    const engine::AlignedRow aligned = alignment.row(row);
    auto side = [&](bool new_side) {
      const engine::SideLine& line = new_side ? aligned.new_side : aligned.old_side;
      const std::string text = side_text(alignment, row, new_side);
      return text.empty() ? text : text.substr(0, 1) + std::to_string(line.line + 1) + ":" + text.substr(1);
    };
    rows.push_back(side(false) + "|" + side(true) + (aligned.old_side.moved || aligned.new_side.moved ? " moved" : ""));
  }
  return rows;
}

// A copy shows at once as the rows a new comparison of the edited files
// gives (in these cases, where the walk finds the same), its text read from
// the edited images, until the results are taken in again.
TEST(SideBySide, ACopyShowsAtOnceAsTheEditedFilesCompareAndGivesWayToTheResults) {
  const std::vector<std::string> function = {"def shorten(text):", "    cut = text[:40]", "    return cut + '...'"};
  const std::vector<std::string> rest = {"import os", "def wrap(text):", "    lines = text.split()", "    return lines"};
  auto joined = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  using engine::CopyDirection;
  struct Case {
    const char* name;
    std::vector<std::string> old_lines, new_lines;
    std::vector<size_t> changes;
    CopyDirection direction;
    std::uint32_t moved_before = 0;
  };
  const Case cases[] = {
      {"a change", {"a", "b", "c", "d", "e"}, {"a", "B", "c", "D", "e"}, {0}, CopyDirection::to_right},
      {"an insertion taken out", {"a", "c", "d", "e"}, {"a", "x", "y", "c", "D", "e"}, {0}, CopyDirection::to_right},
      {"a deletion put back", {"a", "x", "y", "c", "d", "e"}, {"a", "c", "D", "e"}, {0}, CopyDirection::to_right},
      {"to the left, lines after move", {"a", "b", "c", "d", "e"}, {"a", "B1", "B2", "c", "D", "e"}, {0},
       CopyDirection::to_left},
      {"first and last of three", {"x", "a", "b", "c", "y"}, {"X", "a", "B", "c", "Y1", "Y2"}, {0, 2},
       CopyDirection::to_right},
      {"blank lines passed over after it", {"a", "b", "c", "", "d"}, {"a", "B1", "B2", "c", "d", "x"}, {0},
       CopyDirection::to_right},
      {"one end of a moved block", joined({rest, function}), joined({function, rest}), {1}, CopyDirection::to_right,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextResults results;
    run_into(results, file_of(c.old_lines), file_of(c.new_lines), {});
    Alignment alignment(results);
    alignment.update();
    const std::vector<std::string> before = numbered_rows_of(alignment);
    EXPECT_EQ(alignment.moved_blocks(0), c.moved_before);
    engine::TextEdits edits(file_of(c.old_lines), file_of(c.new_lines));
    std::vector<engine::ChangeLines> lines;
    for (size_t change : c.changes) lines.push_back(alignment.change_lines(change));
    edits.copy(lines, c.direction);
    alignment.take_copy(c.changes, c.direction, edits);

    TextResults again;
    run_into(again, edits.side(false).bytes(), edits.side(true).bytes(), {});
    Alignment compared(again);
    compared.update();
    EXPECT_EQ(numbered_rows_of(alignment), numbered_rows_of(compared));
    ASSERT_EQ(alignment.change_count(), compared.change_count());
    for (size_t change = 0; change < compared.change_count(); ++change) {
      EXPECT_EQ(alignment.change_lines(change).old_lines.first, compared.change_lines(change).old_lines.first);
      EXPECT_EQ(alignment.change_lines(change).new_lines.first, compared.change_lines(change).new_lines.first);
      EXPECT_EQ(alignment.change_first_row(change), compared.change_first_row(change));
    }
    EXPECT_EQ(alignment.moved_blocks(0), compared.moved_blocks(0));
    EXPECT_EQ(alignment.totals().deleted, compared.totals().deleted);
    EXPECT_EQ(alignment.totals().inserted, compared.totals().inserted);

    EXPECT_TRUE(alignment.held());
    EXPECT_EQ(alignment.update(), Alignment::Update::none);
    alignment.release();
    alignment.update();
    EXPECT_EQ(numbered_rows_of(alignment), before) << "the results as they stand";
  }
}

// The lines of a file as the panes show them: without the line feed and a
// carriage return before it; a UTF-8 mark belongs to no line.
std::vector<std::string> shown_lines(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find('\n', start);
    const size_t next = end == std::string::npos ? file.size() : end + 1;
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
    start = next;
  }
  return lines;
}

// Over random pairs, options and choices of changes, copied one way and then
// maybe the other: the rows shown hold every line of both edited files once,
// in file order, with its text; each change's lines are those of its rows.
TEST(SideBySide, ACopyShownHoldsEveryLineOfTheEditedFilesOnceInFileOrder) {
  for_random_pairs(23, 600, [](test_random::Random& random, const std::string& old_file, const std::string& new_file,
                               const TextResults&, Alignment& alignment) {
    engine::TextEdits edits(old_file, new_file);
    for (int step = 0; step < 2 && alignment.change_count() > 0; ++step) {
      std::vector<size_t> chosen;
      std::vector<engine::ChangeLines> lines;
      for (size_t change = 0; change < alignment.change_count(); ++change)
        if (random.one_in(2) || (chosen.empty() && change + 1 == alignment.change_count())) {
          chosen.push_back(change);
          lines.push_back(alignment.change_lines(change));
        }
      const auto direction = random.one_in(2) ? engine::CopyDirection::to_left : engine::CopyDirection::to_right;
      edits.copy(lines, direction);
      alignment.take_copy(chosen, direction, edits);
      const std::vector<std::string> files[2] = {shown_lines(edits.side(false).bytes()),
                                                 shown_lines(edits.side(true).bytes())};
      SCOPED_TRACE(step);
      const RowWalk walk = walk_rows(alignment);
      ASSERT_EQ(walk.lines[0], files[0].size());
      ASSERT_EQ(walk.lines[1], files[1].size());
      ASSERT_EQ(walk.deleted, alignment.totals().deleted);
      ASSERT_EQ(walk.inserted, alignment.totals().inserted);
      for (size_t row = 0; row < alignment.rows(); ++row) {
        const engine::AlignedRow aligned = alignment.row(row);
        for (const bool new_side : {false, true}) {
          const engine::SideLine& side = new_side ? aligned.new_side : aligned.old_side;
          if (side.kind == SideKind::band) continue;
          ASSERT_LT(side.line, files[new_side].size()) << row;
          ASSERT_EQ(alignment.text(row, new_side), files[new_side][side.line]) << row;
        }
      }
      for (size_t change = 0; change < alignment.change_count(); ++change) {
        const engine::AlignedRow first = alignment.row(alignment.change_first_row(change));
        const engine::ChangeLines change_lines = alignment.change_lines(change);
        if (first.old_side.kind != SideKind::band) {
          ASSERT_EQ(first.old_side.line, change_lines.old_lines.first);
        }
        if (first.new_side.kind != SideKind::band) {
          ASSERT_EQ(first.new_side.line, change_lines.new_lines.first);
        }
      }
    }
  });
}

// A line's text comes from the edited file with its own line end cut off,
// CR LF too, however the comparison had read it (here with blank lines taken
// out of its images).
TEST(SideBySide, ACopysLinesReadFromTheEditedFilesWithoutTheirLineEnds) {
  TextResults results;
  TextOptions options;
  options.ignore_blank_lines = true;
  run_into(results, "a\r\n\r\nb\r\nc\r\n", "a\r\n\r\nB\r\nc", options);
  Alignment alignment(results);
  alignment.update();
  engine::TextEdits edits(std::string("a\r\n\r\nb\r\nc\r\n"), std::string("a\r\n\r\nB\r\nc"));
  const std::vector<engine::ChangeLines> lines = {alignment.change_lines(0)};
  edits.copy(lines, engine::CopyDirection::to_right);
  alignment.take_copy(std::vector<size_t>{0}, engine::CopyDirection::to_right, edits);
  EXPECT_EQ(edits.side(true).bytes(), "a\r\n\r\nb\r\nc\r\n");
  EXPECT_EQ(rows_of(alignment), (std::vector<std::string>{"=a|=a", "=|=", "=b|=b", "=c|=c"}));
}

// The files' encodings stay what the comparison read them as, though its
// images are let go while a copy shows.
TEST(SideBySide, ACopyShowsTheFilesInTheirEncodings) {
  const std::string latin1 = "caf\xE9\nna\xEFve\n", utf8 = "caf\xC3\xA9\nna\xC3\xAFve!\n";
  // Images formed as from files, so that they know their encodings.
  auto old_image = std::make_shared<engine::Image>(std::move(engine::image_of_bytes(latin1).image));
  auto new_image = std::make_shared<engine::Image>(std::move(engine::image_of_bytes(utf8).image));
  ASSERT_EQ(old_image->encoding, engine::Encoding::latin1);
  TextResults results;
  TextOptions options;
  options.line_tables = true;
  results.begin_run(old_image, new_image);
  std::atomic<bool> stop{false};
  engine::TextWriter out(results);
  engine::compare_text(*old_image, *new_image, options, stop, out);
  Alignment alignment(results);
  alignment.update();
  engine::TextEdits edits(latin1, utf8);
  const std::vector<engine::ChangeLines> lines = {alignment.change_lines(0)};
  edits.copy(lines, engine::CopyDirection::to_left);
  alignment.take_copy(std::vector<size_t>{0}, engine::CopyDirection::to_left, edits);
  ASSERT_EQ(alignment.rows(), 2u);
  EXPECT_EQ(alignment.encoding(0, false), engine::Encoding::latin1);
  EXPECT_EQ(alignment.encoding(0, true), engine::Encoding::utf8);
  EXPECT_EQ(alignment.text(0, false), "caf\xC3\xA9") << "the bytes copied, shown as the old file shows its own";
}

TEST(SideBySide, ChangedBytesAreWhatTheLinesDoNotShare) {
  using engine::ByteSpan;
  struct Case {
    const char* old_text;
    const char* new_text;
    std::vector<ByteSpan> old_spans, new_spans;
  };
  const Case cases[] = {
      {"The quick brown fox", "The quack brown fix", {{6, 1}, {17, 1}}, {{6, 1}, {17, 1}}},
      {"same", "same", {}, {}},
      {"", "abc", {}, {{0, 3}}},
      {"total 10", "total 1000", {}, {{8, 2}}},
      {"one two", "two", {{0, 4}}, {}},
      // Lines that share a few letters by chance are marked whole.
      {"12 golf foxtrot lima", "12 charlie bravo india", {{3, 16}}, {{3, 18}}},
      // The differing byte of an accented letter marks the whole letter.
      {"caf\xC3\xA9", "caf\xC3\xA8", {{3, 2}}, {{3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_text);
    const engine::LineChanges changes = engine::changed_bytes(c.old_text, c.new_text);
    EXPECT_EQ(changes.old_spans, c.old_spans);
    EXPECT_EQ(changes.new_spans, c.new_spans);
  }
}

// Lines that differ nearly everywhere, or whose differing middles are very
// long, are marked from their common start to their common end at once.
TEST(SideBySide, LinesThatDifferThroughoutAreMarkedWhole) {
  test_random::Random random{7};
  std::string a = "<", b = "<";
  for (int i = 0; i < 1000; ++i) {
    a += static_cast<char>('a' + random.below(26));
    b += static_cast<char>('A' + random.below(26));
  }
  a += ">";
  b += ">";
  const engine::LineChanges changes = engine::changed_bytes(a, b);
  EXPECT_EQ(changes.old_spans, (std::vector<engine::ByteSpan>{{1, 1000}}));
  EXPECT_EQ(changes.new_spans, (std::vector<engine::ByteSpan>{{1, 1000}}));

  const std::string ten_megabytes(10 << 20, 'x');
  const engine::LineChanges long_lines = engine::changed_bytes(ten_megabytes + "a", ten_megabytes + "b");
  EXPECT_EQ(long_lines.old_spans, (std::vector<engine::ByteSpan>{{10 << 20, 1}}));
}

}  // namespace
