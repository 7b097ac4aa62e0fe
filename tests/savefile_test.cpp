// Saving an edited file: the original is replaced only by a new file that
// reached the disk whole, keeps its permissions and the bytes as given; a
// failure leaves it untouched; a file changed by someone else is noticed.
#include "engine/replacingfile.h"
#include "engine/savefile.h"
#include "engine_fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using engine_test::TempDir;

// Binary mode keeps CR LF and every other byte as stored. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Drops the file type and keeps the permissions with the set-id and sticky bits, so the result
  // compares directly with a value such as 0640.
  return st.st_mode & 07777;
}

// Counts hidden files too, but does not go into subfolders. The tests expect 1, the file itself: a
// temporary file left beside it would make 2.
size_t entries_in(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// The mode is set to 0640 before the save, which a file created with the usual 0644 or 0600 would
// not match, so the permissions must have been carried over from the replaced file.
TEST(SaveFile, TheNewBytesReplaceTheFileWithItsPermissionsAndNothingIsLeftBeside) {
  TempDir dir;
  const std::string path = dir.write("crlf.txt", "a\r\nb\r\n");
  ::chmod(path.c_str(), 0640);
  engine::SaveOutcome outcome = engine::save_safely(path, "a\r\nB\r\nc\r\n");
  ASSERT_TRUE(outcome.saved) << outcome.reason;
  EXPECT_EQ(contents(path), "a\r\nB\r\nc\r\n");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(entries_in(dir.file("")), 1u);
  // The outcome's stamp describes the file as just saved; with the stamp of the earlier content,
  // the program's own save would look like someone else's change.
  EXPECT_FALSE(engine::changed_on_disk(path, outcome.stamp));
}

// A file written in pieces (as a patch is) takes its target's place whole
// and new, 0666 less the umask; one never committed leaves nothing behind.
TEST(SaveFile, AFileWrittenInPiecesReplacesItsTargetOnlyWhenCommitted) {
  TempDir dir;
  const std::string target = dir.write("out.patch", "old\n");
  ::chmod(target.c_str(), 0600);
  {
    // The block ends without a commit, so destroying the object has to remove what was written and
    // leave the target alone.
    engine::ReplacingFile abandoned(target);
    EXPECT_TRUE(abandoned.write("half"));
  }
  EXPECT_EQ(contents(target), "old\n");
  EXPECT_EQ(entries_in(dir.file("")), 1u);

  engine::ReplacingFile file(target);
  EXPECT_TRUE(file.write("--- a\n") && file.write("+++ b\n"));
  ASSERT_TRUE(file.commit()) << file.problem();
  EXPECT_EQ(contents(target), "--- a\n+++ b\n");
  // The umask can only be read by setting it, so it is set to 0 for a moment and put back at once,
  // before anything else creates a file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The target had 0600 before, so this tells a new file's mode from a kept one: a umask of 022
  // gives 0644. Here save_safely differs, as it keeps the old permissions.
  EXPECT_EQ(mode_of(target), 0666u & ~mask);
  EXPECT_EQ(entries_in(dir.file("")), 1u);
}

TEST(SaveFile, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
  TempDir dir;
  const std::string target = dir.write("target.txt", "old\n");
  const std::string link = dir.file("link.txt");
  // Renaming a new file over the link's own name would turn the link into a plain file and leave
  // the target with "old"; the two checks at the end catch either.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(engine::save_safely(link, "new\n").saved);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(target), "new\n");
}

// Each failure leaves the original as it was and nothing beside it, and says why.
TEST(SaveFile, AFailedSaveLeavesTheOriginalUntouchedAndSaysWhy) {
  TempDir dir;
  const std::string original = dir.write("kept.txt", "original\n");

  {
    SCOPED_TRACE("the name's folder is a file");
    // The path treats a regular file as a folder, which the system refuses with ENOTDIR whoever
    // runs the test, root included.
    const engine::SaveOutcome outcome = engine::save_safely(original + "/inside.txt", "x\n");
    EXPECT_FALSE(outcome.saved);
    EXPECT_NE(outcome.reason.find("Not a directory"), std::string::npos) << outcome.reason;
  }
  {
    SCOPED_TRACE("the write fails half way (a file size limit binds root too)");
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call returns an error that save_safely can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit goes down, to 4 bytes against a text of 29. The hard limit stays, so the
    // old value can be put back without privileges.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit and the signal handler hold for the whole process, so both are restored before the
    // checks, whose own output could otherwise hit the limit.
    const engine::SaveOutcome outcome = engine::save_safely(original, "a text longer than the limit\n");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(outcome.saved);
    EXPECT_NE(outcome.reason.find("Cannot write"), std::string::npos) << outcome.reason;
  }
  // Root is not held back by permission bits, so for root the save would succeed and the case is
  // left out.
  if (::geteuid() != 0) {
    SCOPED_TRACE("a folder that cannot be written");
    ::chmod(dir.file("").c_str(), 0500);
    // Mode 0500 lets the folder be read but no entry be added, so no new file can be made beside
    // the original. The folder becomes writable again right after the call, before the checks.
    const engine::SaveOutcome outcome = engine::save_safely(original, "x\n");
    ::chmod(dir.file("").c_str(), 0700);
    EXPECT_FALSE(outcome.saved);
    EXPECT_NE(outcome.reason.find("Permission denied"), std::string::npos) << outcome.reason;
  }
  // Checked once after all the cases: a single one that touched the original or left a file behind
  // would show here.
  EXPECT_EQ(contents(original), "original\n");
  EXPECT_EQ(entries_in(dir.file("")), 1u);
}

// The stamp of the first read is used throughout, against four states of the file: unchanged,
// other bytes of equal length and time, a greater length, and removed.
TEST(SaveFile, AFileChangedOnDiskSinceItWasReadIsNoticedByItsSizeTimeOrBytes) {
  TempDir dir;
  const std::string path = dir.write("watched.txt", "abc\n");
  engine::FileRead read = engine::read_for_editing(path);
  ASSERT_FALSE(read.problem);
  EXPECT_EQ(*read.bytes, "abc\n");
  EXPECT_FALSE(engine::changed_on_disk(path, read.stamp));

  // The same length and the same time: only the bytes tell.
  struct stat st {};
  ::stat(path.c_str(), &st);
  dir.write("watched.txt", "xyz\n");
  // Taken before the rewrite and put back after it, to the nanosecond, so neither the length of 4
  // nor the modification time gives the change away.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  EXPECT_TRUE(engine::changed_on_disk(path, read.stamp));

  dir.write("watched.txt", "abc\nmore\n");
  EXPECT_TRUE(engine::changed_on_disk(path, read.stamp));
  std::filesystem::remove(path);
  // A file that is gone counts as changed, not as unreadable and therefore unchanged.
  EXPECT_TRUE(engine::changed_on_disk(path, read.stamp));
}

TEST(SaveFile, APairIsReadWholeWithEachFilesStampAndProblem) {
  TempDir dir;
  const std::string old_path = dir.write("old.txt", "old\r\n");
  const std::string new_path = dir.write("new.txt", "the new one\n");
  engine::PairRead pair = engine::read_pair_for_editing(old_path, new_path);
  ASSERT_FALSE(pair.old_file.problem);
  ASSERT_FALSE(pair.new_file.problem);
  EXPECT_EQ(*pair.old_file.bytes, "old\r\n");
  EXPECT_EQ(*pair.new_file.bytes, "the new one\n");
  // "the new one" and its line feed make 12 bytes.
  EXPECT_EQ(pair.new_file.stamp.size, 12u);
  EXPECT_FALSE(engine::changed_on_disk(new_path, pair.new_file.stamp));

  // One missing file must not spoil the other: the old file is still read without a problem, and
  // the new one says which kind of problem it has.
  pair = engine::read_pair_for_editing(old_path, dir.file("gone.txt"));
  EXPECT_FALSE(pair.old_file.problem);
  EXPECT_EQ(pair.new_file.problem.kind, engine::FileProblem::Kind::missing);
}

}  // namespace
