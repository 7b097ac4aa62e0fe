// The text options against GNU diff with the same flags, whole process each,
// alternating, each report read through a pipe, on the realistic pair (two CR
// LF files of 1.5 million lines, see process.h):
//   - the default comparison without options against diff;
//   - each option (-w, -b, -i, --strip-trailing-cr, -I with a pattern of the
//     number each line starts with) with Fewest Changes against diff --minimal
//     with the same flag, and by the default comparison against Veldrift's
//     own time without the option.
// Prints each run, the medians of time and peak memory and their ratios, and
// the changed lines each lists.
//
//   bench_text_options_vs_diff [RUNS [LINES]]   default 3 runs, 1,500,000 lines
//
// Data go to /tmp/veldrift-bench-options and are deleted at the end.
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Option {
  const char* name;
  std::vector<std::string> flags;
};

// Changed lines a report lists: ours "Del(" and "Ins(", diff's "<" and ">".
size_t changed_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  size_t count = 0;
  for (std::string line; std::getline(in, line);)
    count += line.starts_with("Del(") || line.starts_with("Ins(") || line.starts_with("<") || line.starts_with(">");
  return count;
}

std::vector<std::string> command(std::vector<std::string> head, const std::vector<std::string>& flags,
                                 const std::string& old_path, const std::string& new_path) {
  head.insert(head.end(), flags.begin(), flags.end());
  head.push_back(old_path);
  head.push_back(new_path);
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const std::uint64_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-options";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  bench::write_realistic(old_path, new_path, lines);
  std::printf("realistic pair: %llu lines, %.1f MB and %.1f MB\n", static_cast<unsigned long long>(lines),
              std::filesystem::file_size(old_path) / 1e6, std::filesystem::file_size(new_path) / 1e6);

  bool ok = bench::compare("default", command({program, "--batch"}, {}, old_path, new_path),
                           command({"diff"}, {}, old_path, new_path), runs, "diff", bench::run_through_pipe);
  const Option options[] = {
      {"-w", {"-w"}},
      {"-b", {"-b"}},
      {"-i", {"-i"}},
      {"--strip-trailing-cr", {"--strip-trailing-cr"}},
      {"-I number", {"-I", "^[0-9]\\{7\\} "}},
  };
  for (const Option& option : options) {
    const std::string minimal = std::string(option.name) + ", --minimal";
    ok = bench::compare(minimal.c_str(), command({program, "--batch", "--minimal"}, option.flags, old_path, new_path),
                        command({"diff", "--minimal"}, option.flags, old_path, new_path), runs, "diff --minimal",
                        bench::run_through_pipe) &&
         ok;
    const std::string own = std::string(option.name) + ", default matching";
    ok = bench::compare(own.c_str(), command({program, "--batch"}, option.flags, old_path, new_path),
                        command({program, "--batch"}, {}, old_path, new_path), runs, "veldrift without it",
                        bench::run_through_pipe) &&
         ok;
    const std::string ours = (folder / "ours.out").string(), theirs = (folder / "diff.out").string();
    bench::run(command({program, "--batch", "--minimal"}, option.flags, old_path, new_path), ours);
    bench::run(command({"diff", "--minimal"}, option.flags, old_path, new_path), theirs);
    const size_t our_count = changed_lines(ours), their_count = changed_lines(theirs);
    std::printf("%s, changed lines listed: --minimal %zu, diff --minimal %zu%s\n", option.name, our_count,
                their_count, our_count == their_count ? "" : " (they differ)");
    std::fflush(stdout);
    ok = ok && our_count == their_count;
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
