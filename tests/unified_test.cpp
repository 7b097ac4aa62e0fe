// Unified diffs: batch mode's -u through the real executable, and the writer
// over random pairs under both matchings and several option sets. Every patch
// is applied with GNU patch to a copy of the old file.
#include "engine_fixture.h"
#include "random.h"
#include "run/comparison.h"
#include "run/session.h"
#include "run/unified.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Ran {
  int status = -1;
  std::string out;
};

class Unified : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A shell command line's standard output and exit status.
  static Ran shell(const std::string& command) {
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ran;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) ran.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
  }
  Ran batch(const std::string& arguments) {
    return shell("VELDRIFT_PROFILE='" + dir_.file("profile.ini") + "' '" + VELDRIFT_EXECUTABLE +
                 "' --batch " + arguments + " 2>'" + dir_.file("stderr") + "'");
  }
  std::string err() { return read(dir_.file("stderr")); }

  // The old file with the patch applied, or a note of why patch failed.
  std::string patched(const std::string& old_bytes, const std::string& patch) {
    const std::string old_copy = write("copy", old_bytes);
    const std::string patch_file = write("patch", patch);
    const std::string out = dir_.file("patched");
    std::filesystem::remove(out);
    const Ran ran = shell("patch --binary --quiet --force -o '" + out + "' '" + old_copy + "' '" + patch_file +
                          "' 2>&1");
    if (ran.status != 0) return "patch failed: " + ran.out;
    return read(out);
  }

  // The patch without its two header lines.
  static std::string hunks(const std::string& patch) {
    size_t at = 0;
    for (int line = 0; line < 2 && at != std::string::npos; ++line) at = patch.find('\n', at) + 1;
    return at == std::string::npos || at == 0 ? std::string() : patch.substr(at);
  }

  // The writer's patch of a comparison run in this process.
  static std::string writer_patch(const std::string& old_path, const std::string& new_path,
                                  engine::TextOptions options, std::uint64_t context = 3,
                                  run::UnifiedResult* result = nullptr) {
    engine::TextResults text;
    engine::HexResults hex;
    run::Session session(text, hex);
    run::Request request;
    request.old_name = old_path;
    request.new_name = new_path;
    request.text = std::move(options);
    request.text.line_tables = true;
    EXPECT_TRUE(session.open(request));
    run::Listener quiet;
    session.run_here(quiet);
    run::UnifiedRequest unified;
    unified.old_label = "old";
    unified.new_label = "new";
    unified.context = context;
    unified.leave_out_unreported = request.text.ignore_blank_lines || !request.text.ignore_matching.empty();
    std::string out;
    const run::UnifiedResult written =
        run::write_unified(text, 0, unified, [&](std::string_view piece) { out += piece; });
    if (result) *result = written;
    return out;
  }

  engine_test::TempDir dir_;
};

struct PatchCase {
  const char* what;
  std::string old_file, new_file;
  std::string context_option;
  std::string hunks;
};

// Under both matchings: the hunks as GNU diff writes them, and patch turns
// the old file into the new one byte for byte.
TEST_F(Unified, TableOfEdgesGivesGnuHunksThatPatchApplies) {
  const std::string no_end = "\\ No newline at end of file\n";
  const std::string twelve = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n";
  const std::vector<PatchCase> cases = {
      {"CR LF kept", "a\r\nb\r\nc\r\n", "a\r\nx\r\nc\r\n", "-u", "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+x\r\n c\r\n"},
      {"old side without a final line end", "a\nb", "a\nb\n", "-u", "@@ -1,2 +1,2 @@\n a\n-b\n" + no_end + "+b\n"},
      {"new side without a final line end", "a\nb\n", "a\nb", "-u", "@@ -1,2 +1,2 @@\n a\n-b\n+b\n" + no_end},
      {"neither side with a final line end", "a\nb", "a\nc", "-u",
       "@@ -1,2 +1,2 @@\n a\n-b\n" + no_end + "+c\n" + no_end},
      {"empty old file", "", "a\nb\n", "-u", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"a UTF-8 mark on the old side only", "\xEF\xBB\xBF" "a\nb\n", "a\nb\n", "-u",
       "@@ -1,2 +1,2 @@\n-\xEF\xBB\xBF" "a\n+a\n b\n"},
      {"empty new file", "a\n", "", "-u", "@@ -1 +0,0 @@\n-a\n"},
      {"change at the first line", "a\nb\nc\nd\ne\n", "x\nb\nc\nd\ne\n", "-u", "@@ -1,4 +1,4 @@\n-a\n+x\n b\n c\n d\n"},
      {"change at the last line", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\nx\n", "-u", "@@ -2,4 +2,4 @@\n b\n c\n d\n-e\n+x\n"},
      {"no context, a deletion", "a\nb\nc\n", "a\nc\n", "-U0", "@@ -2 +1,0 @@\n-b\n"},
      {"no context, an insertion", "a\nc\n", "a\nb\nc\n", "--unified=0", "@@ -1,0 +2 @@\n+b\n"},
      {"changes 6 lines apart join", twelve, "x\n2\n3\n4\n5\n6\n7\nx\n9\n10\n11\n12\n", "-u",
       "@@ -1,11 +1,11 @@\n-1\n+x\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+x\n 9\n 10\n 11\n"},
      {"changes 7 lines apart do not", twelve, "x\n2\n3\n4\n5\n6\n7\n8\nx\n10\n11\n12\n", "-u",
       "@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n@@ -6,7 +6,7 @@\n 6\n 7\n 8\n-9\n+x\n 10\n 11\n 12\n"},
      {"ten lines of context", twelve, "1\n2\n3\n4\n5\nx\n7\n8\n9\n10\n11\n12\n", "-U 10",
       "@@ -1,12 +1,12 @@\n 1\n 2\n 3\n 4\n 5\n-6\n+x\n 7\n 8\n 9\n 10\n 11\n 12\n"},
  };
  for (const PatchCase& row : cases) {
    for (const std::string matching : {"", " --minimal"}) {
      SCOPED_TRACE(std::string(row.what) + matching);
      const std::string old_path = write("old", row.old_file), new_path = write("new", row.new_file);
      const Ran ran = batch(row.context_option + matching + " '" + old_path + "' '" + new_path + "'");
      EXPECT_EQ(hunks(ran.out), row.hunks);
      EXPECT_TRUE(ran.out.starts_with("--- " + old_path + "\t")) << ran.out;
      EXPECT_EQ(err(), "");
      EXPECT_EQ(patched(row.old_file, ran.out), row.new_file);
    }
  }
}

TEST_F(Unified, AFileWithANulByteIsNotTextAndGetsNoPatch) {
  const std::string old_path = write("old", std::string("a\0b\nc\n", 6)), new_path = write("new", "a\nd\n");
  const Ran ran = batch("-u '" + old_path + "' '" + new_path + "'");
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(err().find("NUL bytes"), std::string::npos) << err();
}

TEST_F(Unified, HeadersNameTheFilesWithTheirTimesAsGnuDiffWritesThem) {
  const std::string old_path = write("old", "a\n"), new_path = write("new", "b\n");
  const Ran ours = batch("-u '" + old_path + "' '" + new_path + "'");
  const Ran peer = shell("diff -u '" + old_path + "' '" + new_path + "'");
  EXPECT_EQ(ours.out, peer.out);
  EXPECT_EQ(ours.status, 1);
}

TEST_F(Unified, IdenticalFilesGiveNoOutputAndStatusZero) {
  const std::string old_path = write("old", "a\r\nb\n"), new_path = write("new", "a\r\nb\n");
  for (const char* matching : {"", " --minimal"}) {
    const Ran ran = batch(std::string("-u") + matching + " '" + old_path + "' '" + new_path + "'");
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.status, 0);
  }
}

TEST_F(Unified, RefusedWithHexChecksumPrintOrShowAllBeforeAnyFileIsRead) {
  for (const char* arguments : {"-u /nonexistent/a /nonexistent/b hex", "--unified=2 /nonexistent/a /nonexistent/b c",
                                "-u --print /nonexistent/a /nonexistent/b", "-u --show-all /nonexistent/a /nonexistent/b",
                                "-u --ignore-blank-lines /nonexistent/a /nonexistent/b",
                                "-U x /nonexistent/a /nonexistent/b", "/nonexistent/a /nonexistent/b -U"}) {
    SCOPED_TRACE(arguments);
    const Ran ran = batch(arguments);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(err().find("Unable to open"), std::string::npos) << err();
    EXPECT_NE(err(), "");
  }
  EXPECT_NE(err().find("-U needs a number"), std::string::npos) << err();
  batch("-u --ignore-blank-lines /nonexistent/a /nonexistent/b");
  EXPECT_NE(err().find("needs --minimal"), std::string::npos) << err();
}

// The options decide what is a change; matched lines are context as the old
// file has them, and with -B and -I a hunk of ignored changes alone is left out.
TEST_F(Unified, TextOptionsApplyAsGnuDiffAppliesThem) {
  const std::string old_path = write("old", "A b\nkeep\nx\n\n1\n2\n3\n4\n5\n# one\n");
  const std::string new_path = write("new", "a  b\nkeep\ny\n1\n2\n3\n4\n5\n# two\n");
  const Ran ran = batch("-u -i -b --ignore-blank-lines -I '^#' --minimal '" + old_path + "' '" + new_path + "'");
  EXPECT_EQ(hunks(ran.out), "@@ -1,7 +1,6 @@\n A b\n keep\n-x\n-\n+y\n 1\n 2\n 3\n");
  EXPECT_EQ(ran.status, 1);
  // The same patch from GNU diff.
  const Ran peer = shell("diff -u -i -b -B -I '^#' --minimal '" + old_path + "' '" + new_path + "'");
  EXPECT_EQ(hunks(ran.out), hunks(peer.out));

  // The look-ahead takes blank lines out before it matches: their bytes are
  // gone, which the writer tells (batch mode refuses the options at once).
  engine::TextOptions blank_lines_out;
  blank_lines_out.ignore_blank_lines = true;
  run::UnifiedResult result{};
  EXPECT_EQ(writer_patch(old_path, new_path, blank_lines_out, 3, &result), "");
  EXPECT_EQ(result, run::UnifiedResult::taken_out);
}

// Random pairs: with no options the patch gives the new file byte for byte;
// under an option set it applies cleanly, and what it gives compares equal
// to the new file under the same options.
TEST_F(Unified, RandomPairsUnderBothMatchingsAndOptionSetsApplyWithPatch) {
  struct OptionSet {
    const char* what;
    engine::TextOptions options;
    bool exact;
  };
  std::vector<OptionSet> sets;
  for (const bool fewest : {false, true}) {
    engine::TextOptions plain;
    plain.fewest_changes = fewest;
    sets.push_back({"none", plain, true});
    engine::TextOptions spaces = plain;
    spaces.ignore_all_space = true;
    spaces.ignore_case = true;
    sets.push_back({"-w -i", spaces, false});
    engine::TextOptions ends = plain;
    ends.strip_trailing_cr = true;
    ends.ignore_leading = true;
    ends.ignore_trailing = true;
    sets.push_back({"--strip-trailing-cr, leading and trailing", ends, false});
    if (fewest) {
      engine::TextOptions blank = plain;
      blank.ignore_blank_lines = true;
      blank.ignore_matching = {"^b"};
      sets.push_back({"-B -I ^b", blank, false});
    }
  }
  test_random::Random random{23};
  for (int pair = 0; pair < 60; ++pair) {
    const std::string old_file = test_random::random_text_file(random, 14);
    const std::string new_file = test_random::random_text_file(random, 14);
    const std::string old_path = write("old", old_file), new_path = write("new", new_file);
    for (const OptionSet& set : sets) {
      SCOPED_TRACE(testing::PrintToString(old_file) + " to " + testing::PrintToString(new_file) + ", " + set.what +
                   (set.options.fewest_changes ? ", fewest" : ", look-ahead"));
      const std::uint64_t context = random.below(4);
      run::UnifiedResult result{};
      const std::string patch = writer_patch(old_path, new_path, set.options, context, &result);
      ASSERT_TRUE(result == run::UnifiedResult::written || result == run::UnifiedResult::no_changes)
          << static_cast<int>(result);
      if (patch.empty()) {
        if (set.exact) {
          EXPECT_EQ(old_file, new_file);
        }
        continue;
      }
      const std::string applied = patched(old_file, patch);
      ASSERT_FALSE(applied.starts_with("patch failed")) << applied << patch;
      if (set.exact) {
        EXPECT_EQ(applied, new_file) << patch;
      } else {
        const std::string applied_path = write("applied", applied);
        EXPECT_EQ(writer_patch(applied_path, new_path, set.options, context), "") << patch;
      }
    }
  }
}

// Fewest Changes with no options deletes and inserts as many lines as
// diff --minimal, hunk for hunk in total.
TEST_F(Unified, FewestChangesCountsEqualDiffMinimal) {
  auto counts = [](const std::string& patch) {
    std::pair<int, int> deleted_inserted{0, 0};
    std::istringstream lines(patch);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("---") || line.starts_with("+++")) continue;
      if (line.starts_with("-")) ++deleted_inserted.first;
      if (line.starts_with("+")) ++deleted_inserted.second;
    }
    return deleted_inserted;
  };
  test_random::Random random{2317};
  for (int pair = 0; pair < 40; ++pair) {
    // Both files end in a line feed: diff counts a last line without one as
    // another line than the same text with one, which changes its script.
    std::string old_file = test_random::random_text_file(random, 30) + "\n";
    std::string new_file = test_random::random_text_file(random, 30) + "\n";
    const std::string old_path = write("old", old_file), new_path = write("new", new_file);
    SCOPED_TRACE(testing::PrintToString(old_file) + " to " + testing::PrintToString(new_file));
    const Ran ours = batch("-u --minimal '" + old_path + "' '" + new_path + "'");
    const Ran peer = shell("diff -u --minimal '" + old_path + "' '" + new_path + "'");
    EXPECT_EQ(counts(ours.out), counts(peer.out));
    EXPECT_EQ(ours.status, peer.status);
  }
}

}  // namespace
