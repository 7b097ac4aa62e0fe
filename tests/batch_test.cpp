// Batch mode through the real executable: reports on standard output, printing,
// exit statuses 0/1/2, open errors on standard error, and a pipe as input.
#include "text_edge_cases.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace text_cases;

struct Result {
  int status;
  std::string out;
  std::string err;
};

class Batch : public ::testing::Test {
 protected:
  Batch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veldrift-batch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~Batch() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs a bash command line with the program in $VELDRIFT, an empty profile
  // and no help library, capturing both output streams.
  Result run(const std::string& arguments, const std::string& environment = "") {
    std::string err = (dir_ / "stderr").string();
    std::string command = "VELDRIFT='" + std::string(VELDRIFT_EXECUTABLE) + "' VELDRIFT_PROFILE='" +
                          (dir_ / "profile.ini").string() + "' VELDRIFT_HELP=/nonexistent " + environment +
                          " bash -c '\"$VELDRIFT\" " + arguments + "' 2>'" + err + "'";
    Result result{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = read(err);
    return result;
  }

  static std::string upper(std::string name) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return name;
  }

  std::string headers(const std::string& old_file, const std::string& new_file) {
    return "Old File: " + upper(old_file) + "\nNew File: " + upper(new_file) + "\n";
  }

  // Runs each case through the program with its options as flags: the
  // reports, one to a line, and exit status 1 only for a deleted or inserted line.
  void expect_reports(const std::vector<TextCase>& cases) {
    for (const TextCase& row : cases) {
      SCOPED_TRACE("old " + testing::PrintToString(row.old_file) + " new " + testing::PrintToString(row.new_file));
      std::string old_file = write("old.txt", row.old_file);
      std::string new_file = write("new.txt", row.new_file);
      std::string options;
      if (row.options & kShowAll) options += " --show-all";
      if (row.options & kLeading) options += " --ignore-leading";
      if (row.options & kTrailing) options += " --ignore-trailing";
      if (row.options & kBlankLines) options += " --ignore-blank-lines";
      Result result = run("--batch" + options + " " + old_file + " " + new_file);

      std::string expected = headers(old_file, new_file);
      bool differs = false;
      for (const std::string& report : row.reports) {
        expected += report + "\n";
        differs |= report.starts_with("Del(#") || report.starts_with("Ins(#");
      }
      EXPECT_EQ(result.out, expected);
      EXPECT_EQ(result.status, differs ? 1 : 0);
      EXPECT_EQ(result.err, "");
    }
  }

  std::filesystem::path dir_;
};

TEST_F(Batch, TextReportsEveryListItemAndExitsOneOnlyForDeletedOrInsertedLines) {
  expect_reports(text_edge_cases());
}

TEST_F(Batch, IgnoreBlankLinesComparesAsIfNeitherFileHadThem) {
  expect_reports(blank_line_cases());
  // With --minimal too, as Fewest Changes leaves them out.
  std::string old_file = write("old.txt", "a\n\n\nb\n"), new_file = write("new.txt", "b\na\n");
  EXPECT_EQ(run("--batch --minimal --ignore-blank-lines " + old_file + " " + new_file).out,
            headers(old_file, new_file) + "Del(#0000) a \nIns(#0001) a \n");
}

TEST_F(Batch, HexWritesTheTwoPrintedLinesOfEveryReportedRow) {
  std::string old_file = write("old.bin", "The quick brown fox\n");
  std::string new_file = write("new.bin", "The quick brawn fo");
  Result result = run("--batch " + old_file + " " + new_file + " hex");
  const std::string gap(12, ' ');
  EXPECT_EQ(result.out, headers(old_file, new_file) +
                            "000000 5662776662676762 The quick brown  5662776662676762 The quick brawn \n"
                            "       48501593b022f7e0                  48501593b02217e0\n"
                            "000010 6670" + gap + " " + gap + "fox  66" + std::string(29, ' ') + "fo\n" +
                            "       6f8a" + gap + " " + std::string(16, ' ') + " 6f" + gap + "  \n");
  EXPECT_EQ(result.status, 1);

  Result same = run("--batch " + old_file + " " + old_file + " hex");
  EXPECT_EQ(same.status, 0) << "identical files show only their last row, equal on both sides";
  Result empty = run("--batch " + write("a", "") + " " + write("b", "") + " h");
  EXPECT_EQ(empty.status, 0);
}

// After the two sums, each file's SHA-256 as sha256sum writes it; the
// SHA-256 decide the exit status, since different files can share a sum.
TEST_F(Batch, ChecksumWritesBothSumsThenEachFilesSha256) {
  std::string ff = write("ff.bin", std::string(4100, '\xff'));
  std::string abc = write("abc.txt", "abc");
  Result result = run("--batch " + ff + " " + abc + " checksum");
  EXPECT_EQ(result.out, headers(ff, abc) + "-2137578046\n4537\n" +
                            "62b399929478fe31d827d64f77729b39832e637f2f3ee969f538215d9a1a1fd4  " + ff + "\n" +
                            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  " + abc + "\n");
  EXPECT_EQ(result.status, 1);

  // The same sum for different files: "a", "b" against "a", "c" with CR LF.
  Result collision = run("--batch " + write("b", "a\r\nb\r\n") + " " + write("c", "a\r\nc\r\n") + " c");
  EXPECT_NE(collision.out.find("3892\n3892\n"), std::string::npos);
  EXPECT_NE(collision.out.find("58055bdcc73787eb88c78d36f0b4939e9c5dc1c3ad17e25cc85a6833cf1a0cab  "),
            std::string::npos);
  EXPECT_NE(collision.out.find("d24022ba5da0ec4cad25bf6ee6769266f590d613be1dd55e73d0de6bf2365ac9  "),
            std::string::npos);
  EXPECT_EQ(collision.status, 1);
  EXPECT_EQ(run("--batch " + abc + " " + write("abc2", "abc") + " c").status, 0);
}

TEST_F(Batch, OpenErrorsGoToStandardErrorWithTheNameAndTheReason) {
  std::string present = write("present.txt", "a\n");
  std::string missing = (dir_ / "missing.txt").string();
  Result old_missing = run("--batch " + missing + " " + present);
  EXPECT_EQ(old_missing.status, 2);
  EXPECT_EQ(old_missing.out, "");
  EXPECT_EQ(old_missing.err, "veldrift: Unable to open Old File: " + missing + ": No such file or directory\n");
  Result new_missing = run("--batch " + present + " " + missing + " hex");
  EXPECT_EQ(new_missing.status, 2);
  EXPECT_EQ(new_missing.err, "veldrift: Unable to open New File: " + missing + ": No such file or directory\n");
  Result usage = run("--batch " + present);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("Usage:"), std::string::npos);
}

TEST_F(Batch, APipeIsComparedWhole) {
  std::string old_file = write("old.txt", "a\r\nb\r\nd\r\n");
  Result result = run("--batch " + old_file + " <(printf \"a\\r\\nx\\r\\nd\\r\\n\")");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("Ins(#0001) x \nDel(#0001) b \n"), std::string::npos) << result.out;
}

TEST_F(Batch, PrintWritesToThePrinterAndNothingToStandardOutput) {
  std::string old_file = write("old.txt", "a\r\nb\r\n");
  std::string new_file = write("new.txt", "a\r\nc\r\n");
  std::string printer = (dir_ / "printer.out").string();
  Result result = run("--batch --print " + old_file + " " + new_file, "VELDRIFT_PRINTER='" + printer + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read(printer), "Old File: " + upper(old_file) + "\r\nNew File: " + upper(new_file) +
                               "\r\nIns(#0001) c \r\n\rDel(#0001) b \r\n\r");
}

TEST_F(Batch, StoredSettingsAreNeitherReadNorWritten) {
  std::string profile = write("profile.ini", "[VELDRIFT]\nOPTIONS=@ByteArray(garbage)\n");
  std::string before = read(profile);
  std::string old_file = write("old.txt", "a\r\n");
  Result result = run("--batch " + old_file + " " + old_file);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read(profile), before);
}

TEST_F(Batch, VersionAndHelp) {
  EXPECT_EQ(run("--version").out, "Veldrift 1.61\n");
  Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--batch"), std::string::npos);
}

// The entry runs batch mode without mapping the desktop's or the printing
// system's libraries, and hands everything else to the window program.
TEST_F(Batch, TheEntryMapsNoDesktopOrPrintingLibraryHoldsNoWindowAndHandsTheWindowOn) {
  std::string libraries;
  FILE* ldd = popen(("ldd '" + std::string(VELDRIFT_EXECUTABLE) + "'").c_str(), "r");
  ASSERT_NE(ldd, nullptr);
  for (int c; (c = std::fgetc(ldd)) != EOF;) libraries += static_cast<char>(c);
  EXPECT_EQ(pclose(ldd), 0);
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* library : {"libQt6", "libcups", "libX11", "libxcb"})
    EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in\n" << libraries;

  // Nor does it hold any of the window-system layer or its headless driver.
  std::string symbols;
  FILE* nm = popen(("nm -C '" + std::string(VELDRIFT_EXECUTABLE) + "'").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  for (int c; (c = std::fgetc(nm)) != EOF;) symbols += static_cast<char>(c);
  EXPECT_EQ(pclose(nm), 0);
  EXPECT_NE(symbols.find("batch_main"), std::string::npos) << "nm read no symbols";
  for (const char* layer : {" Win", " Dos", "pm::", "headless"})
    EXPECT_EQ(symbols.find(layer), std::string::npos) << layer;

  std::string a = write("a.txt", "a\n"), b = write("b.txt", "b\n");
  Result window = run("'" + a + "' '" + b + "'", "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=");
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.err.find("no display to open the window on"), std::string::npos) << window.err;
}

// Output that cannot be written ends the run with a message and status 2.
TEST_F(Batch, AReportThatCannotBeWrittenIsToldWithStatusTwo) {
  std::string old_file = write("old.txt", "a\n"), new_file = write("new.txt", "b\n");
  if (std::filesystem::exists("/dev/full")) {
    Result full = run("--batch " + old_file + " " + new_file + " >/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("could not be written to standard output: No space left on device"), std::string::npos)
        << full.err;
  }
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "line " + std::to_string(i) + "\n";
  std::string big = write("big.txt", lines);
  Result closed = run("--batch " + big + " " + new_file + " | (exec 0<&-; sleep 0.2); exit ${PIPESTATUS[0]}");
  EXPECT_EQ(closed.status, 2);
  EXPECT_NE(closed.err.find("Broken pipe"), std::string::npos) << closed.err;
}

// Inputs that cannot be read whole end the run with the file's name and the
// reason, status 2; a file is taken as what it delivers.
TEST_F(Batch, UnreadableAndSpecialInputs) {
  std::string a = write("a.txt", "a\n");
  Result mem = run("--batch /proc/self/mem /dev/null");
  EXPECT_EQ(mem.status, 2);
  EXPECT_NE(mem.err.find("Unable to read the Old File to its end: /proc/self/mem: Input/output error"),
            std::string::npos)
      << mem.err;
  Result hex = run("--batch " + a + " /proc/self/mem hex");
  EXPECT_EQ(hex.status, 2);
  EXPECT_NE(hex.err.find("New File"), std::string::npos) << hex.err;
  Result folder = run("--batch " + a + " /tmp");
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;
  // A kernel file that claims a page and delivers a line, against itself.
  const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (std::filesystem::exists(attribute)) {
    Result same = run(std::string("--batch ") + attribute + " " + attribute);
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(same.out.find("Del("), std::string::npos);
  }
}

// --minimal matches the lines by the fewest changes: a moved line is one
// deletion and one insertion, each change's deletions before its insertions.
TEST_F(Batch, MinimalListsTheFewestChanges) {
  std::string old_file = write("old.txt", "a\r\nb\r\nc\r\nd\r\n");
  std::string new_file = write("new.txt", "b\r\nc\r\na\r\nd\r\nx\r\n");
  Result minimal = run("--batch --minimal " + old_file + " " + new_file);
  EXPECT_EQ(minimal.out, headers(old_file, new_file) + "Del(#0000) a \nIns(#0002) a \nIns(#0004) x \n");
  EXPECT_EQ(minimal.status, 1);
  EXPECT_EQ(run("--batch --minimal " + old_file + " " + old_file).status, 0);
}

// Help and version are written like a report: a write that fails is told,
// with status 2. A checksum prints what batch mode writes.
TEST_F(Batch, HelpVersionAndChecksumPrintoutsAreNotLostQuietly) {
  if (std::filesystem::exists("/dev/full")) {
    for (const char* option : {"--help", "--version"}) {
      Result full = run(std::string(option) + " >/dev/full");
      EXPECT_EQ(full.status, 2) << option;
      EXPECT_NE(full.err.find("could not be written to standard output: No space left on device"), std::string::npos)
          << option << ": " << full.err;
    }
  }
  std::string abc = write("abc.txt", "abc"), abd = write("abd.txt", "abd");
  std::string printer = (dir_ / "printer.out").string();
  Result printed = run("--batch --print " + abc + " " + abd + " c", "VELDRIFT_PRINTER='" + printer + "'");
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  Result written = run("--batch " + abc + " " + abd + " c");
  std::string expected;
  for (char c : written.out) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(read(printer), expected);
}

// Two names for one file (one pipe named twice included) are read once and
// compare equal, for every type.
TEST_F(Batch, TwoNamesForOneFileCompareEqual) {
  for (const char* type : {"", " hex", " checksum"}) {
    SCOPED_TRACE(type);
    Result piped = run("--batch /dev/stdin /dev/stdin" + std::string(type) + " < <(printf \"x\\ny\\n\")");
    EXPECT_EQ(piped.status, 0) << piped.out << piped.err;
    EXPECT_EQ(piped.out.find("Del("), std::string::npos) << piped.out;
    std::string file = write("one.txt", "a\nb\n");
    std::filesystem::create_symlink(file, dir_ / "link.txt");
    EXPECT_EQ(run("--batch " + file + " " + (dir_ / "link.txt").string() + type).status, 0);
    std::filesystem::remove(dir_ / "link.txt");
  }
  Result shown = run("--batch --show-all /dev/stdin /dev/stdin < <(printf \"x\\ny\\n\")");
  EXPECT_EQ(shown.out, headers("/dev/stdin", "/dev/stdin") + "0000/0000 x \n0001/0001 y \n");
}

// Hex rows go out as the run makes them: a run without end shows its first
// rows at once and keeps no more memory than a window of each file.
TEST_F(Batch, HexRowsAreWrittenAsTheRunMakesThem) {
  std::string small = write("small", "abc");
  Result first = run("--batch --show-all /dev/zero " + small + " hex | head -c 300; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(first.status, 2) << "the reader went away";
  ASSERT_EQ(first.out.size(), 300u);
  EXPECT_EQ(first.out.substr(0, first.out.find('\n') + 1), "Old File: /DEV/ZERO\n");
  EXPECT_NE(first.out.find("000010 0000000000000000"), std::string::npos) << first.out;
}

// With --align, one line per difference and its rows: an insertion shows
// blanks where the old file has no bytes, and the rows behind it line up again.
TEST_F(Batch, AlignWritesEachDifferenceWithItsRows) {
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string old_file = write("old.bin", base);
  std::string new_file = write("new.bin", base.substr(0, 10) + "ABC" + base.substr(10, 20) + "*" + base.substr(31));
  Result result = run("--batch --align " + old_file + " " + new_file + " hex");
  const std::string no_old(6 + 1 + 6 + 2 + 47 + 2 + 16 + 2, ' ');
  EXPECT_EQ(result.out, headers(old_file, new_file) +
                            "@@ -10,0 +10,3 @@\n"
                            "       00000A" + no_old.substr(13) + "41 42 43" + std::string(39, ' ') + "  ABC\n"
                            "@@ -30,1 +33,1 @@\n"
                            "00001E 000021  75" + std::string(45, ' ') + "  u" + std::string(15, ' ') + "  2A" +
                            std::string(45, ' ') + "  *\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");

  EXPECT_EQ(run("--batch --align " + old_file + " " + old_file + " hex").status, 0);
  EXPECT_EQ(run("--batch --align " + old_file + " /nonexistent hex").status, 2);
  Result text = run("--batch --align " + old_file + " " + new_file);
  EXPECT_EQ(text.status, 2);
  EXPECT_NE(text.err.find("--align compares hex"), std::string::npos) << text.err;
}

TEST_F(Batch, AlignPrintsWhatItWrites) {
  std::string old_file = write("old.bin", "abcdefghij"), new_file = write("new.bin", "abcXYdefghij");
  std::string printed = (dir_ / "printed").string();
  Result result = run("--batch --print --align " + old_file + " " + new_file + " hex", "VELDRIFT_PRINTER=" + printed);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  std::string written = run("--batch --align " + old_file + " " + new_file + " hex").out;
  std::string with_cr;
  for (char c : written) with_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(read(printed), with_cr);
}

// A stream that gives more than the memory available to the program (here
// a limited address space) is a file without end: told, with status 2.
TEST_F(Batch, AStreamWithoutEndIsToldOnceItOutgrowsTheMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator cannot run under a limited address space";
#else
  std::string small = write("small", "abc\n");
  Result endless = run("--version >/dev/null; ulimit -v 400000; \"$VELDRIFT\" --batch /dev/zero " + small);
  EXPECT_EQ(endless.status, 2);
  EXPECT_NE(endless.err.find("Unable to read the Old File to its end: /dev/zero: file without end"),
            std::string::npos)
      << endless.err;
#endif
}

// Without --batch the window takes no option: one is refused before the
// window starts, and "--" lets a file named like an option through.
TEST_F(Batch, TheEntryRefusesOptionsForTheWindow) {
  std::string a = write("a.txt", "a\n");
  Result minimal = run("--minimal " + a + " " + a);
  EXPECT_EQ(minimal.status, 2);
  EXPECT_EQ(minimal.err, "veldrift: --minimal is a batch option; use --batch\n");
  Result unknown = run("--frobnicate " + a + " " + a);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("veldrift: unknown option --frobnicate\n", 0), 0u) << unknown.err;
  write("-odd", "a\n");
  const std::string in_dir = "--version >/dev/null; cd " + dir_.string() + "; \"$VELDRIFT\" ";
  Result ended = run(in_dir + "-- -odd a.txt", "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=");
  EXPECT_NE(ended.err.find("no display to open the window on"), std::string::npos) << ended.err;
  Result batch = run(in_dir + "--batch -- -odd a.txt");
  EXPECT_EQ(batch.status, 0) << batch.err;
}

}  // namespace

namespace {

// The text options spelled as diff spells them: the exit status follows what
// is left once they are applied, and a pattern that cannot be used is named.
// (The command line is run by bash inside single quotes: patterns are quoted
// with double quotes.)
TEST_F(Batch, TextOptionsAsDiffSpellsThemAndTheExitStatusFollowsTheFilteredResult) {
  const std::string old_file = write("old.txt", "Start\r\n\tif (x)\r\nts 10:00\r\nend\r\n");
  const std::string new_file = write("new.txt", "start\n    if  (x)\nts 11:30\nend\n");
  const std::string names = " " + old_file + " " + new_file;
  struct Row {
    const char* flags;
    int status;
  };
  const Row rows[] = {
      {"", 1},
      {"-w", 1},
      {"-w -i", 1},
      {"-w -i -I \"^ts \"", 0},
      {"--ignore-all-space --ignore-case --ignore-matching-lines=\"^ts \"", 0},
      {"-b -i -I\"^ts [0-9:]*$\" --strip-trailing-cr", 0},
      {"-i --strip-trailing-cr -I \"^ts \"", 1},  // the indentation still differs
  };
  for (const Row& row : rows) {
    const Result result = run(std::string("--batch ") + row.flags + names);
    EXPECT_EQ(result.status, row.status) << row.flags << "\n" << result.out << result.err;
    EXPECT_EQ(result.err, "") << row.flags;
  }
  const Result shown = run("--batch -i -I \"^ts \"" + names);
  EXPECT_NE(shown.out.find("Del(#0001) \tif (x) \n"), std::string::npos) << "the line as it stands:\n" << shown.out;

  const Result bad = run("--batch -I \"a\\{1\"" + names);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("a\\{1"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");
  const Result missing = run("--batch " + old_file + " " + new_file + " -I");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("needs a regular expression"), std::string::npos) << missing.err;
}

TEST_F(Batch, MarkedFilesAreComparedAndWrittenAsUtf8) {
  const std::string utf8 = write("utf8.txt", "caf\xC3\xA9\nend\n");
  struct Row {
    std::string old_file;
    std::string flags;
    int status;
    std::string reports;
  };
  const std::string le = write("le.txt", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0e\0n\0d\0\n\0", 20));
  const std::string le_no_end = write("le_no_end.txt", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0e\0n\0d\0", 18));
  const std::string be = write("be.txt", std::string("\xFE\xFF\0c\0a\0f\0\xE9\0\n\0e\0n\0d\0\n", 20));
  const std::string marked = write("marked.txt", "\xEF\xBB\xBF" "caf\xC3\xA9\nend\n");
  const std::string le_crlf = write("le_crlf.txt", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\r\0\n\0e\0n\0d\0\r\0\n\0", 24));
  const std::string latin1 = write("latin1.txt", "caf\xE9\nend\n");
  const Row rows[] = {
      {le, "", 0, ""},
      {be, "", 0, ""},
      {marked, "", 0, ""},
      {le_no_end, "", 0, ""},  // the last line's end is not compared
      {le_crlf, "", 1, "Ins(#0000) caf\xC3\xA9 \nIns(#0001) end \nDel(#0000) caf\xC3\xA9 \nDel(#0001) end \n"},
      {le_crlf, "--strip-trailing-cr", 0, ""},
      // A file that is not UTF-8 is compared byte for byte and written as it is.
      {latin1, "", 1, "Ins(#0000) caf\xC3\xA9 \nDel(#0000) caf\xE9 \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.old_file + " " + row.flags);
    const Result result = run("--batch " + row.flags + " " + row.old_file + " " + utf8);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, headers(row.old_file, utf8) + row.reports);
  }
  // Hex reads the raw bytes.
  EXPECT_EQ(run("--batch " + marked + " " + utf8 + " hex").status, 1);
}

TEST_F(Batch, AnOddByteOfAUtf16FileIsShownAsAReplacementAndTold) {
  const std::string odd = write("odd.txt", std::string("\xFF\xFE" "a\0\n\0b", 7));
  const std::string plain = write("plain.txt", "a\nb\n");
  const Result result = run("--batch " + plain + " " + odd);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, headers(plain, odd) + "Ins(#0001) \xEF\xBF\xBD \nDel(#0001) b \n");
  EXPECT_EQ(result.err,
            "veldrift: New File: UTF-16 with an odd number of bytes: the last byte is shown as U+FFFD\n");
}

}  // namespace
