// The window's patches in the whole program: File > Save Differences As and
// View > Copy as Patch, greyed until a text comparison has ended; saving asks
// before it replaces a file and tells why a write failed, leaving nothing
// behind; Copy as Patch takes the hunks of the changes selected in the list
// or in the side-by-side panes.
#include "program_harness.h"

#include "shell/patches.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

namespace program_test {
namespace {

using pm::headless::FileDialogRecord;
using pm::headless::MessageBoxRecord;

class ProgramPatches : public ProgramTest {
 protected:
  // One driver serves the whole process: it plays the person at dialogs and boxes and keeps what
  // was shown, so it is reached through a function and not held by the fixture.
  static pm::headless::HeadlessDriver& headless() { return pm::headless::driver(); }
  static std::string clipboard() { return headless().clipboardText(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The patch without its two header lines.
  static std::string hunks(const std::string& patch) {
    // With fewer than two line ends the npos is handed on and the result is empty. "--- a\n+++
    // b\n@@ ..." gives the text from "@@" on. The header lines are left out because they name
    // paths that differ from run to run.
    const size_t first = patch.find('\n');
    const size_t second = first == std::string::npos ? first : patch.find('\n', first + 1);
    return second == std::string::npos ? std::string() : patch.substr(second + 1);
  }
  std::vector<std::string> files_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder.file(""))))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no fixed order, so a comparison with a list needs them
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Twenty lines with line 2 and line 17 changed: two hunks far apart.
std::string twenty(bool edited) {
  std::string text;
  // The lines end in CR LF on purpose: the hunks below expect the CR to come through into the
  // patch.
  for (int line = 1; line <= 20; ++line)
    text += (edited && (line == 2 || line == 17) ? "new " : "") + std::to_string(line) + "\r\n";
  return text;
}
const std::string kFirstHunk = "@@ -1,5 +1,5 @@\n 1\r\n-2\r\n+new 2\r\n 3\r\n 4\r\n 5\r\n";
const std::string kSecondHunk = "@@ -14,7 +14,7 @@\n 14\r\n 15\r\n 16\r\n-17\r\n+new 17\r\n 18\r\n 19\r\n 20\r\n";

TEST_F(ProgramPatches, SaveDifferencesAsWritesThePatchAskingBeforeReplacingAndTellsAFailedWrite) {
  const std::string old_file = folder.write("old.txt", twenty(false));
  const std::string new_file = folder.write("new.txt", twenty(true));
  const std::string target = folder.write("changes.patch", "kept until replaced\n");
  // Narrower than a new file usually gets, so the check after the run can tell permissions that
  // were kept from fresh ones.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string unwritable = folder.file("no such folder/changes.patch");
  // Each file dialog uses up one answer, in this order. The script may open no more than three, as
  // front() needs an answer left.
  std::vector<std::string> answers = {target, target, unwritable};
  headless().onFileDialog = [&](const FileDialogRecord&) -> std::optional<std::string> {
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  // Two replies for three saves: the third target does not exist, so nothing is asked about
  // replacing it.
  std::vector<ULONG> replies = {MBID_NO, MBID_YES};
  headless().onMessageBox = [&](const MessageBoxRecord& box) {
    // The low four bits of the style hold the set of buttons. A box that is not the Yes/No
    // question gets OK and uses up no reply, so the failure box cannot shift the script.
    if (box.title != pszSaveDifferencesTitle || (box.style & 0xF) != MB_YESNO) return MBID_OK;
    const ULONG reply = replies.front();
    replies.erase(replies.begin());
    return reply;
  };
  std::string refused, kept;
  ProgramRun run;
  // The calls on the run queue steps; nothing happens until run() is called below. The steps
  // therefore copy what they see into locals, and the checks on those follow the run.
  run.act([] { EXPECT_FALSE(item_enabled(IDM_SAVE_DIFFERENCES)) << "no text result yet"; })
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([] { EXPECT_TRUE(item_enabled(IDM_SAVE_DIFFERENCES)); })
      .choose_now(IDM_SAVE_DIFFERENCES)  // answered No: nothing written
      .act([&] { refused = read(target); })
      .choose_now(IDM_SAVE_DIFFERENCES)  // answered Yes
      .act([&] { kept = read(target); })
      .choose_now(IDM_SAVE_DIFFERENCES)  // a folder that is not there
      .choose_now(IDM_REFRESH)
      .act([] { EXPECT_FALSE(item_enabled(IDM_SAVE_DIFFERENCES)) << "greyed again once the results are gone"; })
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);

  EXPECT_EQ(refused, "kept until replaced\n");
  // The header is compared only up to the tab after the name; what follows the tab is left open.
  EXPECT_TRUE(kept.starts_with("--- " + old_file + "\t")) << kept;
  EXPECT_EQ(hunks(kept), kFirstHunk + kSecondHunk);
  EXPECT_EQ(std::filesystem::status(target).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "the replaced file's permissions kept";
  ASSERT_EQ(headless().fileDialogs.size(), 3u);
  EXPECT_TRUE(headless().fileDialogs[0].saveAs);
  EXPECT_EQ(headless().fileDialogs[0].title, "Save Differences As");

  std::vector<std::string> told;
  for (const MessageBoxRecord& box : boxes())
    if (box.title == pszSaveDifferencesTitle) told.push_back(box.text);
  // Two questions, the second answered Yes, and then the failure: told[1] is the same question as
  // told[0].
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], target + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(told[2], "The differences could not be saved to " + unwritable +
                        ".\nCannot create a file in the folder " +
                        unwritable.substr(0, unwritable.rfind('/')) + ": No such file or directory");
  // The whole folder is compared, so a helper file left by any of the three saves would show up
  // here.
  EXPECT_EQ(files_in_folder(), (std::vector<std::string>{"changes.patch", "new.txt", "old.txt", "profile.ini"}))
      << "no new file left behind";
}

TEST_F(ProgramPatches, CopyAsPatchCopiesTheHunksOfTheChangesSelectedInTheListOrThePanes) {
  const std::string old_file = folder.write("old.txt", twenty(false));
  const std::string new_file = folder.write("new.txt", twenty(true));
  auto select = [](HWND view, std::initializer_list<size_t> rows) {
    // ROW_NONE with FALSE clears the selection first; the view allows several selected rows, so
    // earlier ones would otherwise stay and add their hunks.
    WinSendMsg(view, LM_SELECTITEM, static_cast<MPARAM>(ROW_NONE), FALSE);
    for (size_t row : rows) WinSendMsg(view, LM_SELECTITEM, static_cast<MPARAM>(row), TRUE);
  };
  std::vector<std::string> copied;
  ProgramRun run;
  run.act([] { EXPECT_FALSE(item_enabled(IDM_COPY_AS_PATCH)); })
      .choose_now(IDM_COMPARE)
      .wait_for_run_end()
      .act([&] {
        EXPECT_TRUE(item_enabled(IDM_COPY_AS_PATCH));
        // The list: Ins 2, Del 2, Ins 17, Del 17; the second change's deletion.
        select(window().hwnd_lb, {3});
      })
      .choose_now(IDM_COPY_AS_PATCH)
      .act([&] {
        // The insertions of both changes without their deletions: one selected row is enough to
        // bring in its whole hunk.
        copied.push_back(clipboard());
        select(window().hwnd_lb, {0, 2});
      })
      .choose_now(IDM_COPY_AS_PATCH)
      .act([&] { copied.push_back(clipboard()); })
      .choose_now(IDM_SIDE_BY_SIDE)
      .act([&] {
        // Rows: 1, then 2 facing new 2, then 3 ...: the first change's row.
        select(window().hwnd_sbs, {1});
      })
      .choose_now(IDM_COPY_AS_PATCH)
      .act([&] {
        copied.push_back(clipboard());
        select(window().hwnd_sbs, {5});  // an equal line
      })
      .choose_now(IDM_COPY_AS_PATCH)
      .choose(IDM_EXIT);
  EXPECT_EQ(run.run({old_file, new_file}), 0);

  // Four copies but three entries: the last one copies nothing and is checked by its box and by
  // the unchanged clipboard.
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_TRUE(copied[0].starts_with("--- " + old_file + "\t")) << copied[0];
  EXPECT_EQ(hunks(copied[0]), kSecondHunk);
  EXPECT_EQ(hunks(copied[1]), kFirstHunk + kSecondHunk);
  EXPECT_EQ(hunks(copied[2]), kFirstHunk);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text,
            "No selected row holds a change to copy as a patch. Select the rows of the changes first.");
  EXPECT_EQ(clipboard(), copied[2]) << "the clipboard keeps what it had";
}

}  // namespace
}  // namespace program_test
