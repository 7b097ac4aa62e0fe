// Text comparison against GNU diff, whole process each, alternating, on two
// generated pairs:
//   realistic: two CR LF files of 1.5 million lines (about 73 MB each), each
//     line a 7-digit number and 8 words, a blank line every 20th; in the new
//     file 0.5% of the lines changed, 0.25% deleted and 0.25% followed by an
//     inserted line;
//   throughout: two files of 100,000 lines that differ throughout.
//
//   bench_text_vs_diff [RUNS [LINES]]   default 3 runs, 1,500,000 lines
//
// Prints each run, the medians of time and peak memory and the ratios to
// diff's. Data go to /tmp/veldrift-bench-text and are deleted at the end.
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                              "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};

std::string line_text(bench::Random& random, std::uint64_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07llu", static_cast<unsigned long long>(number % 10'000'000));
  std::string line = digits;
  for (int w = 0; w < 8; ++w) line += std::string(" ") + kWords[random.below(16)];
  return line;
}

void write_realistic(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  bench::Random random{20261216};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::string line = i % 20 == 19 ? std::string() : line_text(random, i);
    old_file << line << "\r\n";
    const unsigned edit = random.below(2000);
    if (line.empty() || edit >= 20) {
      new_file << line << "\r\n";
    } else if (edit < 10) {  // changed
      new_file << line << " changed\r\n";
    } else if (edit < 15) {  // deleted
    } else {                 // followed by an inserted line
      new_file << line << "\r\n" << line_text(random, lines + i) << "\r\n";
    }
  }
}

void write_throughout(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  bench::Random random{7};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) {
    old_file << "old " << line_text(random, i) << "\n";
    new_file << "new " << line_text(random, i) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::uint64_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-text";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();

  write_realistic(old_path, new_path, lines);
  std::printf("realistic pair: %llu lines, %.1f MB and %.1f MB\n", static_cast<unsigned long long>(lines),
              std::filesystem::file_size(old_path) / 1e6, std::filesystem::file_size(new_path) / 1e6);
  bool ok = bench::compare("realistic", {program, "--batch", old_path, new_path}, {"diff", old_path, new_path},
                           runs, "diff");

  write_throughout(old_path, new_path, 100'000);
  std::printf("throughout pair: 100000 lines each, no line in common\n");
  ok = bench::compare("throughout", {program, "--batch", old_path, new_path}, {"diff", old_path, new_path}, runs,
                      "diff") && ok;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
