// Reading the compared files: images of what a file really delivers, streams,
// and every way a file can fail to be read, each told as a value.
#include "engine_fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace engine;
using engine_test::TempDir;
using Kind = FileProblem::Kind;

std::string image_text(const Image& image) { return std::string(image.start(), image.length + 2); }

LoadedImage load_named(const std::string& path) {
  std::atomic<bool> never{false};
  InputFile file(path, never);
  return load_image(file);
}

TEST(Files, ImagesHoldTheBytesAsStoredThenALineFeedAndANul) {
  TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"", std::string("\n\0", 2)},
      {"ab", std::string("ab\n\0", 4)},
      {"ab\r\n", std::string("ab\r\n\n\0", 6)},
      {std::string("a\0b\0\r\n\0", 7), std::string("a\0b\0\r\n\0\n\0", 9)},
  };
  for (const auto& [file, image] : cases) {
    SCOPED_TRACE(testing::PrintToString(file));
    LoadedImage loaded = load_named(dir.write("file", file));
    ASSERT_FALSE(loaded.problem) << loaded.problem.reason();
    EXPECT_EQ(loaded.image.length, file.size());
    EXPECT_EQ(image_text(loaded.image), image);
  }
}

TEST(Files, AMarkedFileIsHeldAsUtf8AndAnUnmarkedOneAsItIs) {
  TempDir dir;
  using E = Encoding;
  using L = LineEnds;
  struct Case {
    std::string file;
    std::string text;  // as held, without the line feed and NUL behind
    E encoding;
    L ends;
    std::uint64_t replaced;
    bool odd;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {std::string("\xFF\xFE" "a\0\n\0", 6), "a\n", E::utf16le, L::lf, 0, false},
      {std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "a\r\nb", E::utf16le, L::crlf, 0, false},
      // é and a character beyond the first plane (a surrogate pair)
      {std::string("\xFE\xFF\0a\0\xE9\xD8\x3D\xDE\x00\0\n", 12), "a\xC3\xA9\xF0\x9F\x98\x80\n", E::utf16be, L::lf, 0,
       false},
      {std::string("\xFE\xFF\0a\0\n\0b", 8), "a\nb", E::utf16be, L::lf, 0, false},
      {"\xFF\xFE", "", E::utf16le, L::none, 0, false},
      {"\xEF\xBB\xBF" "a\r\nb\n", "a\r\nb\n", E::utf8_marked, L::mixed, 0, false},
      {"a\xC3\xA9\n", "a\xC3\xA9\n", E::utf8, L::lf, 0, false},
      {"caf\xE9\n", "caf\xE9\n", E::latin1, L::lf, 0, false},
      {"\xC0\x80\n", "\xC0\x80\n", E::latin1, L::lf, 0, false},  // an overlong form
      {"ab\xE2\x82", "ab\xE2\x82", E::latin1, L::none, 0, false},  // cut short at the end
      {"\xED\xA0\x80", "\xED\xA0\x80", E::latin1, L::none, 0, false},  // a surrogate written as UTF-8
      // An odd last byte and an unpaired surrogate: U+FFFD, counted.
      {std::string("\xFF\xFE" "a\0\n\0b", 7), "a\n" + fffd, E::utf16le, L::lf, 1, true},
      {std::string("\xFF\xFE\x00\xD8" "a\0\x00\xDC", 8), fffd + "a" + fffd, E::utf16le, L::none, 2, false},
      {std::string("\xFE\xFF\xD8\x00", 4), fffd, E::utf16be, L::none, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    LoadedImage loaded = load_named(dir.write("file", c.file));
    ASSERT_FALSE(loaded.problem) << loaded.problem.reason();
    EXPECT_EQ(image_text(loaded.image), c.text + std::string("\n\0", 2));
    EXPECT_EQ(loaded.image.encoding, c.encoding);
    EXPECT_EQ(loaded.form.encoding, c.encoding);
    EXPECT_EQ(loaded.form.line_ends, c.ends);
    EXPECT_EQ(loaded.form.replaced, c.replaced);
    EXPECT_EQ(loaded.form.odd_length, c.odd);
  }
}

// The text is looked at many bytes at a time: a line end or a byte of 0x80
// or above counts wherever it stands, across the joints between the steps
// and in the bytes left after the last one.
TEST(Files, EncodingAndLineEndsAreFoundAtEveryPlaceOfALongText) {
  using E = Encoding;
  using L = LineEnds;
  const std::string plain(100, 'x');
  for (size_t at = 1; at + 1 < plain.size(); ++at) {
    SCOPED_TRACE("at " + std::to_string(at));
    auto formed = [](const std::string& text) { return image_of_bytes(text); };
    std::string text = plain;
    text[at] = '\n';
    EXPECT_EQ(formed(text).form.line_ends, L::lf);
    text[at - 1] = '\r';
    EXPECT_EQ(formed(text).form.line_ends, L::crlf);
    text[at + 1] = '\n';
    EXPECT_EQ(formed(text).form.line_ends, L::mixed);
    text = plain;
    text[at] = '\xE9';
    EXPECT_EQ(formed(text).image.encoding, E::latin1);
    text[at] = '\xC3';
    text[at + 1] = '\xA9';
    EXPECT_EQ(formed(text).image.encoding, E::utf8);
  }
  EXPECT_EQ(image_of_bytes(plain).image.encoding, E::utf8);
  EXPECT_EQ(image_of_bytes(plain).form.line_ends, L::none);
}

TEST(Files, EachProblemIsToldWithItsKindAndReason) {
  TempDir dir;
  std::string locked = dir.write("locked", "x");
  chmod(locked.c_str(), 0);
  const bool root = geteuid() == 0;
  struct Case {
    std::string path;
    Kind kind;
    std::string reason;
  };
  std::vector<Case> cases = {
      {dir.file("missing"), Kind::missing, "No such file or directory"},
      {dir.file(""), Kind::directory, "Is a directory"},
      {dir.file("missing/below"), Kind::missing, "No such file or directory"},
      // The memory of a process cannot be read from its start: a read error.
      {"/proc/self/mem", Kind::read_error, "Input/output error"},
  };
  if (!root) cases.push_back({locked, Kind::unreadable, "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LoadedImage loaded = load_named(c.path);
    EXPECT_EQ(loaded.problem.kind, c.kind);
    EXPECT_EQ(loaded.problem.reason(), c.reason);
    EXPECT_EQ(loaded.image.start(), nullptr);
  }
}

TEST(Files, AFileIsTakenAsWhatItDeliversWhateverLengthItClaims) {
  // A kernel attribute file claims a page and delivers a line.
  const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat st;
  if (stat(attribute, &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no such attribute file here";
  LoadedImage loaded = load_named(attribute);
  ASSERT_FALSE(loaded.problem);
  EXPECT_LT(loaded.image.length, 4096u);
  EXPECT_EQ(loaded.image.start()[loaded.image.length - 1], '\n');

  // A file of no claimed length (procfs) is read to its end.
  loaded = load_named("/proc/self/status");
  ASSERT_FALSE(loaded.problem);
  EXPECT_NE(std::string(loaded.image.start(), loaded.image.length).find("Name:"), std::string::npos);
}

TEST(Files, APipeIsReadToItsEnd) {
  TempDir dir;
  std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string content;
  for (int i = 0; content.size() < 3'000'000; ++i) content += "line " + std::to_string(i) + "\r\n";
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << content; });
  LoadedImage loaded = load_named(fifo);
  writer.join();
  ASSERT_FALSE(loaded.problem) << loaded.problem.reason();
  ASSERT_EQ(loaded.image.length, content.size());
  EXPECT_TRUE(std::string(loaded.image.start(), loaded.image.length) == content);
}

TEST(Files, AWaitForAPipesWriterEndsAtAStopRequest) {
  TempDir dir;
  std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> stop{false};
  InputFile file(fifo, stop);  // opening does not wait for a writer
  ASSERT_FALSE(file.problem());
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  LoadedImage loaded = load_image(file);
  stopper.join();
  EXPECT_EQ(loaded.problem.kind, Kind::stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// In a child process whose address space is limited: the file cannot be held.
void load_beyond_memory(const std::string& path, Kind expected) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
  setrlimit(RLIMIT_AS, &limit);
  LoadedImage loaded = load_named(path);
  std::_Exit(loaded.problem.kind == expected && !loaded.image.start() ? 0 : 1);
}
#endif

// A file that claims more than can be held is told as memory; a stream that
// gives more than that may never end, and is told so.
TEST(Files, AFileTooLargeToHoldIsToldAsMemoryAndAStreamBeyondItAsWithoutEnd) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator cannot run under a limited address space";
#else
  TempDir dir;
  std::string big = dir.file("big");
  { std::ofstream(big, std::ios::binary) << ""; }
  ASSERT_EQ(truncate(big.c_str(), 4LL << 30), 0);  // sparse: takes no room on disk
  EXPECT_EXIT(load_beyond_memory(big, Kind::out_of_memory), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(load_beyond_memory("/dev/zero", Kind::without_end), testing::ExitedWithCode(0), "");
#endif
}

TEST(Files, AStreamDeliversEveryByteOnceInChunks) {
  TempDir dir;
  std::string content(1'000'003, 'q');
  for (size_t i = 0; i < content.size(); i += 7) content[i] = static_cast<char>(i);
  std::atomic<bool> never{false};
  InputFile file(dir.write("f", content), never);
  EXPECT_EQ(file.claimed_length(), content.size());
  std::string read;
  std::vector<char> buffer(4096);
  while (size_t got = file.read(buffer)) read.append(buffer.data(), got);
  EXPECT_FALSE(file.problem());
  EXPECT_TRUE(read == content);
}

}  // namespace
