// Text comparison against GNU diff, whole process each, alternating, on two
// generated pairs:
//   realistic: two CR LF files of 1.5 million lines (about 73 MB each), each
//     line a 7-digit number and 8 words, a blank line every 20th; in the new
//     file 0.5% of the lines changed, 0.25% deleted and 0.25% followed by an
//     inserted line;
//   throughout: two files of 100,000 lines that differ throughout, five times
//     the runs (each takes tens of milliseconds).
// Each pair is compared by the default matching and by Fewest Changes
// (--minimal), and the changed lines each lists are counted against diff's;
// the realistic pair also with blank lines ignored, against diff -B.
// With "two-texts", instead: Fewest Changes against diff --minimal on two
// pairs of files of 50,000 and 200,000 random lines, each "a" or "b", where
// every line matches in very many places; both must list as many changed
// lines (diff takes a minute or two on the larger pair).
//
//   bench_text_vs_diff [RUNS [LINES | two-texts]]   default 3 runs, 1,500,000 lines
//
// Prints each run, the medians of time and peak memory and the ratios to
// diff's. Data go to /tmp/veldrift-bench-text and are deleted at the end.
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

void write_throughout(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  bench::Random random{7};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) {
    old_file << "old " << bench::realistic_line(random, i) << "\n";
    new_file << "new " << bench::realistic_line(random, i) << "\n";
  }
}

void write_two_texts(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  bench::Random random{1009};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) old_file << (random.below(2) ? "a\n" : "b\n");
  for (std::uint64_t i = 0; i < lines; ++i) new_file << (random.below(2) ? "a\n" : "b\n");
}

// Lines of a report file that start with one of the prefixes.
size_t count_lines(const std::string& path, std::initializer_list<const char*> prefixes) {
  std::ifstream in(path, std::ios::binary);
  size_t count = 0;
  for (std::string line; std::getline(in, line);)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) ++count;
  return count;
}

bool pair(const char* title, const std::string& program, const std::string& old_path, const std::string& new_path,
          const std::filesystem::path& folder, int runs) {
  const std::string minimal_title = std::string(title) + ", --minimal";
  bool ok = bench::compare(title, {program, "--batch", old_path, new_path}, {"diff", old_path, new_path}, runs, "diff");
  ok = bench::compare(minimal_title.c_str(), {program, "--batch", "--minimal", old_path, new_path},
                      {"diff", old_path, new_path}, runs, "diff") && ok;
  const std::string ours = (folder / "ours.out").string(), minimal = (folder / "minimal.out").string(),
                    theirs = (folder / "diff.out").string();
  bench::run({program, "--batch", old_path, new_path}, ours);
  bench::run({program, "--batch", "--minimal", old_path, new_path}, minimal);
  bench::run({"diff", old_path, new_path}, theirs);
  std::printf("%s, changed lines listed: default %zu, --minimal %zu, diff %zu\n", title,
              count_lines(ours, {"Del(", "Ins("}), count_lines(minimal, {"Del(", "Ins("}),
              count_lines(theirs, {"<", ">"}));
  std::fflush(stdout);
  return ok;
}

// The pair compared as if neither file had blank lines, against diff -B.
bool ignoring_blank_lines(const char* title, const std::string& program, const std::string& old_path,
                          const std::string& new_path, const std::filesystem::path& folder, int runs) {
  const std::string blank_title = std::string(title) + ", --ignore-blank-lines";
  const bool ok = bench::compare(blank_title.c_str(), {program, "--batch", "--ignore-blank-lines", old_path, new_path},
                                 {"diff", "-B", old_path, new_path}, runs, "diff -B");
  const std::string ours = (folder / "ours.out").string(), theirs = (folder / "diff.out").string();
  bench::run({program, "--batch", "--ignore-blank-lines", old_path, new_path}, ours);
  bench::run({"diff", "-B", old_path, new_path}, theirs);
  std::printf("%s, changed lines listed: --ignore-blank-lines %zu, diff -B %zu\n", title,
              count_lines(ours, {"Del(", "Ins("}), count_lines(theirs, {"<", ">"}));
  std::fflush(stdout);
  return ok;
}

// Fewest Changes against diff --minimal; false unless both list as many
// changed lines.
bool fewest_against_minimal(const char* title, const std::string& program, const std::string& old_path,
                            const std::string& new_path, const std::filesystem::path& folder, int runs) {
  bool ok = bench::compare(title, {program, "--batch", "--minimal", old_path, new_path},
                           {"diff", "--minimal", old_path, new_path}, runs, "diff --minimal");
  const std::string ours = (folder / "ours.out").string(), theirs = (folder / "diff.out").string();
  bench::run({program, "--batch", "--minimal", old_path, new_path}, ours);
  bench::run({"diff", "--minimal", old_path, new_path}, theirs);
  const size_t our_count = count_lines(ours, {"Del(", "Ins("}), their_count = count_lines(theirs, {"<", ">"});
  std::printf("%s, changed lines listed: --minimal %zu, diff --minimal %zu%s\n", title, our_count, their_count,
              our_count == their_count ? "" : " (they differ)");
  std::fflush(stdout);
  return ok && our_count == their_count;
}

bool two_texts(const std::string& program, const std::filesystem::path& folder, int runs) {
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  bool ok = true;
  for (std::uint64_t lines : {50'000, 200'000}) {
    write_two_texts(old_path, new_path, lines);
    const std::string title = "two texts, " + std::to_string(lines) + " lines";
    std::printf("%s: random lines, each \"a\" or \"b\"\n", title.c_str());
    ok = fewest_against_minimal(title.c_str(), program, old_path, new_path, folder, runs) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (argc > 2 && std::string(argv[2]) == "two-texts") {
    const std::filesystem::path folder = "/tmp/veldrift-bench-text";
    std::filesystem::create_directories(folder);
    const bool ok = two_texts(bench::program(argv[0]), folder, runs);
    std::filesystem::remove_all(folder);
    return ok ? 0 : 2;
  }
  const std::uint64_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-text";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();

  bench::write_realistic(old_path, new_path, lines);
  std::printf("realistic pair: %llu lines, %.1f MB and %.1f MB\n", static_cast<unsigned long long>(lines),
              std::filesystem::file_size(old_path) / 1e6, std::filesystem::file_size(new_path) / 1e6);
  bool ok = pair("realistic", program, old_path, new_path, folder, runs);
  ok = ignoring_blank_lines("realistic", program, old_path, new_path, folder, runs) && ok;

  write_throughout(old_path, new_path, 100'000);
  // A run of this pair takes tens of milliseconds, where a few milliseconds
  // of the machine's noise move a median of few runs: five times the runs.
  std::printf("throughout pair: 100000 lines each, no line in common\n");
  ok = pair("throughout", program, old_path, new_path, folder, 5 * runs) && ok;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
