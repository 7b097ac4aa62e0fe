// Taking changes across: a change copied from one file's image to the other's
// gives the target the source's lines, its own line ends kept; undo and redo
// give back the exact bytes.
#include "engine/fewestchanges.h"
#include "engine/textedits.h"
#include "random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using engine::ChangeLines;
using engine::CopyDirection;
using engine::TextEdits;

struct CopyCase {
  const char* name;
  std::string old_bytes, new_bytes;
  std::vector<ChangeLines> changes;
  CopyDirection direction;
  std::string expected;  // the target's bytes after the copy
};

TEST(TextEdits, ACopyGivesTheTargetTheSourcesLinesAndUndoRedoGiveBackTheBytes) {
  const auto right = CopyDirection::to_right, left = CopyDirection::to_left;
  const CopyCase cases[] = {
      {"insertion copied right", "a\nc\n", "a\nb\nc\n", {{{1, 0}, {1, 1}}}, right, "a\nc\n"},
      {"insertion copied left", "a\nc\n", "a\nb\nc\n", {{{1, 0}, {1, 1}}}, left, "a\nb\nc\n"},
      {"deletion copied right", "a\nb\nc\n", "a\nc\n", {{{1, 1}, {1, 0}}}, right, "a\nb\nc\n"},
      {"change copied right", "a\nb\nc\n", "a\nB\nB2\nc\n", {{{1, 1}, {1, 2}}}, right, "a\nb\nc\n"},
      {"change copied left", "a\nb\nc\n", "a\nB\nB2\nc\n", {{{1, 1}, {1, 2}}}, left, "a\nB\nB2\nc\n"},
      {"first line", "x\na\n", "y\na\n", {{{0, 1}, {0, 1}}}, right, "x\na\n"},
      {"first line inserted", "a\n", "y\na\n", {{{0, 0}, {0, 1}}}, left, "y\na\n"},
      {"first line after a UTF-8 mark", "\xEF\xBB\xBFx\na\n", "y\na\n", {{{0, 1}, {0, 1}}}, left,
       "\xEF\xBB\xBFy\na\n"},
      {"last line", "a\nx\n", "a\ny\n", {{{1, 1}, {1, 1}}}, right, "a\nx\n"},
      {"last line without a line end, copied in", "a\nx", "a\ny\n", {{{1, 1}, {1, 1}}}, right, "a\nx"},
      {"last line without a line end, replaced", "a\nx\n", "a\ny", {{{1, 1}, {1, 1}}}, right, "a\nx\n"},
      {"line added after a last line without a line end", "a\nb\nc\n", "a\nb", {{{2, 1}, {2, 0}}}, right,
       "a\nb\nc\n"},
      {"last line removed, the one before without a line end", "a\nb", "a\nb\nc\n", {{{2, 0}, {2, 1}}}, right,
       "a\nb"},
      {"last line removed, the one before with a line end", "a\nb\n", "a\nb\nc", {{{2, 0}, {2, 1}}}, right,
       "a\nb\n"},
      {"open source line put before more lines", "x", "y\na\n", {{{0, 1}, {0, 1}}}, right, "x\na\n"},
      {"into an empty file", "a\nb\n", "", {{{0, 2}, {0, 0}}}, right, "a\nb\n"},
      {"everything taken away", "", "a\nb", {{{0, 0}, {0, 2}}}, right, ""},
      {"CR LF target keeps CR LF", "a\nb\nc\n", "a\r\nB\r\nc\r\n", {{{1, 1}, {1, 1}}}, right, "a\r\nb\r\nc\r\n"},
      {"LF target keeps LF", "a\r\nb\r\nc\r\n", "a\nB\nc\n", {{{1, 1}, {1, 1}}}, right, "a\nb\nc\n"},
      {"several changes at once", "a\nb\nc\nd\ne\n", "A\nb\nc\nD\nD2\ne\nf\n",
       {{{0, 1}, {0, 1}}, {{3, 1}, {3, 2}}, {{5, 0}, {6, 1}}}, right, "a\nb\nc\nd\ne\n"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextEdits edits(c.old_bytes, c.new_bytes);
    // Sides are named by a bool: true is the right, new file and false the left, old one.
    const bool target = c.direction == CopyDirection::to_right;
    // These are copies of the bytes, so later steps cannot alter what they are compared with.
    const std::string source_before = edits.side(!target).bytes();
    const std::string target_before = edits.side(target).bytes();
    edits.copy(c.changes, c.direction);
    EXPECT_EQ(edits.side(target).bytes(), c.expected);
    EXPECT_EQ(edits.side(!target).bytes(), source_before);
    EXPECT_TRUE(edits.modified(target));
    EXPECT_FALSE(edits.modified(!target));
    ASSERT_TRUE(edits.can_undo());
    edits.undo();
    EXPECT_EQ(edits.side(target).bytes(), target_before);
    // Being modified depends on the state reached, not on whether steps were taken: undoing the
    // one step makes the side unmodified again.
    EXPECT_FALSE(edits.modified(target));
    ASSERT_TRUE(edits.can_redo());
    edits.redo();
    EXPECT_EQ(edits.side(target).bytes(), c.expected);
  }
}

// The saved state is a point among the undo steps, which the calls here leave, and then cut off
// for good. Their order matters: copy, save, undo, and only then a new copy.
TEST(TextEdits, SavingMarksASideUnmodifiedAndANewStepAfterUndoDropsTheRedo) {
  TextEdits edits("a\nb\n", "a\nc\n");
  const ChangeLines change{{1, 1}, {1, 1}};
  edits.copy({&change, 1}, CopyDirection::to_right);
  edits.saved(true);
  EXPECT_FALSE(edits.modified(true));
  edits.undo();  // the file on disk still holds the copy: this side differs from it again
  EXPECT_TRUE(edits.modified(true));
  edits.copy({&change, 1}, CopyDirection::to_left);  // a new step: the saved state cannot come back
  EXPECT_FALSE(edits.can_redo());
  EXPECT_TRUE(edits.modified(true));
  EXPECT_TRUE(edits.modified(false));
  // The undo gave the right side its "c" back, and that is what the copy to the left takes, not
  // the "b" of the step undone.
  EXPECT_EQ(edits.side(false).bytes(), "a\nc\n");
}

// Copying a line onto an equal one changes no bytes and so must not leave an undo step that does
// nothing. The refused change names two lines in a file of one, on the side that is read from, so
// the source's range is checked too.
TEST(TextEdits, ACopyOfNothingIsNoStepAndAChangePastTheEndIsRefused) {
  TextEdits edits("a\n", "a\n");
  const ChangeLines same{{0, 1}, {0, 1}};
  edits.copy({&same, 1}, CopyDirection::to_right);
  EXPECT_FALSE(edits.can_undo());
  const ChangeLines past{{0, 2}, {0, 1}};
  EXPECT_THROW(edits.copy({&past, 1}, CopyDirection::to_right), std::out_of_range);
}

// Lines with their line ends, so that a last line without one differs from one with it.
std::vector<std::string_view> lines_with_ends(const std::string& text) {
  // The views point into text, so the caller's string has to outlive them; "a\nb" gives "a\n" and
  // "b", and an empty text gives no lines.
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.emplace_back(text.data() + start, end - start);
    start = end;
  }
  return lines;
}

TEST(TextEdits, EveryChangeOfRandomPairsCopiedAcrossMakesBothFilesAlikeByteForByte) {
  test_random::Random random{23};
  std::atomic<bool> stop{false};
  for (int pair = 0; pair < 200; ++pair) {
    auto file = [&] {
      std::string text;
      // Up to 11 lines drawn from four letters repeat often, which leaves the matching many equal
      // lines to choose from.
      for (unsigned n = random.below(12); n > 0; --n) text += std::string(1, static_cast<char>('a' + random.below(4))) + "\n";
      // About a third of the files that are not empty lose their last line feed.
      if (!text.empty() && random.one_in(3)) text.pop_back();
      return text;
    };
    const std::string old_bytes = file(), new_bytes = file();
    SCOPED_TRACE(old_bytes + "|" + new_bytes);
    // The ends are kept in the compared lines so that "b" against "b\n" is a change. Otherwise no
    // change would carry that difference across, and the files could not become alike to the byte.
    const auto old_lines = lines_with_ends(old_bytes), new_lines = lines_with_ends(new_bytes);
    const engine::EditScript script = engine::fewest_changes(old_lines, new_lines, {}, stop);
    std::vector<ChangeLines> changes;
    for (const engine::Change& c : script.changes)
      changes.push_back({{c.old_first, c.old_count}, {c.new_first, c.new_count}});
    for (CopyDirection direction : {CopyDirection::to_right, CopyDirection::to_left}) {
      // Each direction starts from fresh edits, so the second does not build on the first one's
      // result or its undo steps.
      TextEdits edits(old_bytes, new_bytes);
      edits.copy(changes, direction);
      EXPECT_EQ(edits.side(false).bytes(), edits.side(true).bytes());
      // However many changes the copy took, it is one step, so a single undo must restore both
      // files.
      edits.undo();
      EXPECT_EQ(edits.side(false).bytes(), old_bytes);
      EXPECT_EQ(edits.side(true).bytes(), new_bytes);
    }
  }
}

}  // namespace
