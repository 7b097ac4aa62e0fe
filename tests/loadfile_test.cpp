// Loading both files into images: names, images, open failures, pipes and
// memory that cannot be had.
#include "engine_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

using engine_test::EngineTest;
using engine_test::set_names;
using engine_test::TempDir;
using engine_test::user_messages;

class LoadFile : public EngineTest {
 protected:
  // Runs the queue so that what loadfile posted reaches the main window.
  static void deliver() { pm::pumpPending(); }

  TempDir dir_;
};

std::string image(const char* start, std::uint64_t length) { return std::string(start, length + 1); }

TEST_F(LoadFile, NamesAreUpperCasedInTheirBuffersButOpenedAsTyped) {
  std::string old_path = dir_.write("c:\\work\\Old\x84.txt", "old\r\n");
  std::string new_path = dir_.write("new.txt", "new\r\n");
  set_names(old_path, new_path);

  ASSERT_EQ(loadfile(), 0);
  std::string old_name = sz_OldFileName_EF;
  EXPECT_TRUE(old_name.ends_with("/C:\\WORK\\OLD\x84.TXT")) << old_name;
  EXPECT_EQ(old_name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << old_name;
  EXPECT_TRUE(std::string(sz_NewFileName_EF).ends_with("/NEW.TXT"));
  EXPECT_EQ(image(oldstart, oldlength), "old\r\n\n");
  EXPECT_EQ(image(newstart, newlength), "new\r\n\n");
  EXPECT_STREQ(loadfile_error_reason(), "");

  // Loading again with the upper-cased names left in the buffers opens the
  // names as they were given; a name given anew is taken as it stands.
  ASSERT_EQ(loadfile(), 0);
  EXPECT_EQ(image(oldstart, oldlength), "old\r\n\n");
  std::string other_path = dir_.write("Other.txt", "other\n");
  set_names(other_path, new_path);
  ASSERT_EQ(loadfile(), 0);
  EXPECT_EQ(image(oldstart, oldlength), "other\n\n");
  deliver();
  EXPECT_TRUE(user_messages.empty());
}

TEST_F(LoadFile, ImagesHoldTheBytesAsStoredAndOneLineFeed) {
  struct Case {
    std::string file;
    std::string image;
  };
  const Case cases[] = {
      {"", "\n"},
      {"ab", "ab\n"},
      {"ab\r\n", "ab\r\n\n"},
      {std::string("a\0b\0\r\n\0", 7), std::string("a\0b\0\r\n\0\n", 8)},
  };
  std::string other = dir_.write("other", "x");
  // Each load replaces the images of the one before without their release in
  // between; a leak would show under the leak checker.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    set_names(dir_.write("file", c.file), other);
    ASSERT_EQ(loadfile(), 0);
    EXPECT_EQ(oldlength, c.file.size());
    EXPECT_EQ(olddata, oldstart);
    EXPECT_EQ(newdata, newstart);
    EXPECT_EQ(image(oldstart, oldlength), c.image);
  }
}

TEST_F(LoadFile, AMissingOldFileIsReportedAloneAndLeavesNoImage) {
  set_names(dir_.file("missing-old"), dir_.file("missing-new"));
  EXPECT_EQ(loadfile(), -1);
  deliver();
  EXPECT_EQ(user_messages, std::vector<ULONG>{UM_OLDFILE_ERROR});
  EXPECT_STREQ(loadfile_error_reason(), "No such file or directory");
  EXPECT_EQ(oldstart, nullptr);
  EXPECT_EQ(newstart, nullptr);
  EXPECT_NE(std::string(sz_OldFileName_EF).find("MISSING-OLD"), std::string::npos);
}

TEST_F(LoadFile, AMissingNewFileIsReportedAndTheOldImageReleased) {
  set_names(dir_.write("old", "a\r\n"), dir_.file("missing-new"));
  EXPECT_EQ(loadfile(), -1);
  deliver();
  EXPECT_EQ(user_messages, std::vector<ULONG>{UM_NEWFILE_ERROR});
  EXPECT_STREQ(loadfile_error_reason(), "No such file or directory");
  EXPECT_EQ(oldstart, nullptr);
  EXPECT_EQ(newstart, nullptr);
}

TEST_F(LoadFile, AFolderCannotBeOpenedAsAFile) {
  set_names(dir_.file(""), dir_.write("new", "a"));
  EXPECT_EQ(loadfile(), -1);
  deliver();
  EXPECT_EQ(user_messages, std::vector<ULONG>{UM_OLDFILE_ERROR});
  EXPECT_STREQ(loadfile_error_reason(), "Is a directory");
}

TEST_F(LoadFile, APipeIsReadToItsEnd) {
  std::string fifo = dir_.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string content;
  for (int i = 0; content.size() < 3'000'000; ++i) content += "line " + std::to_string(i) + "\r\n";
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << content; });
  set_names(dir_.write("old", "a"), fifo);
  EXPECT_EQ(loadfile(), 0);
  writer.join();
  ASSERT_EQ(newlength, content.size());
  EXPECT_TRUE(image(newstart, newlength) == content + "\n");
  EXPECT_EQ(image(oldstart, oldlength), "a\n");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Memory for an image that cannot be had is reported as the file's open error.
// Checked in a child process whose address space is limited below the image.
void load_beyond_memory(const std::string& big, const std::string& small, bool big_is_old) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  setrlimit(RLIMIT_AS, &limit);

  big_is_old ? set_names(big, small) : set_names(small, big);
  bool failed = loadfile() == -1;
  pm::pumpPending();
  ULONG expected = big_is_old ? UM_OLDFILE_ERROR : UM_NEWFILE_ERROR;
  bool reported = user_messages == std::vector<ULONG>{expected};
  bool reason = std::string(loadfile_error_reason()) == "Cannot allocate memory";
  bool nothing_left = !oldstart && !newstart;
  std::_Exit(failed && reported && reason && nothing_left ? 0 : 1);
}
#endif

TEST_F(LoadFile, MemoryThatCannotBeHadIsReportedAsAnOpenError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator cannot run under a limited address space";
#else
  std::string big = dir_.file("big");
  {
    std::ofstream(big, std::ios::binary) << "";
  }
  ASSERT_EQ(truncate(big.c_str(), 4LL << 30), 0);  // sparse: takes no room on disk
  std::string small = dir_.write("small", "a\r\n");
  EXPECT_EXIT(load_beyond_memory(big, small, true), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(load_beyond_memory(big, small, false), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
