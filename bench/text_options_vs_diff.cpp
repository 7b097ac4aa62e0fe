// The text options against GNU diff with the same flags, whole process each,
// alternating, each report read through a pipe, on the realistic pair (two CR
// LF files of 1.5 million lines, see process.h):
//   - the default comparison without options against diff;
//   - each option (-w, -b, -i, --strip-trailing-cr, -I with a pattern of an
//     ISO date and time) with Fewest Changes against diff --minimal with the
//     same flag, and by the default comparison against Veldrift's own time
//     without the option;
//   - -I with that pattern on a log-like pair, where it lets changes go: two
//     LF files of timestamped entries, some followed by an untimed line; in
//     the new file some timestamps differ (changes the pattern leaves out)
//     and some untimed lines differ, are put in or left out (changes it keeps).
// Prints each run, the medians of time and peak memory and their ratios, and
// the changed lines each lists.
//
//   bench_text_options_vs_diff [RUNS [LINES]]   default 3 runs, 1,500,000 lines each pair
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

// Lines that begin with a date and time such as "2026-12-17 08:15:42".
const char* const kTimestamp = "^[0-9]\\{4\\}-[0-9]\\{2\\}-[0-9]\\{2\\}[ T][0-9]\\{2\\}:[0-9]\\{2\\}:[0-9]\\{2\\}";

// The log-like pair: entries "2026-12-17 08:15:42.123 INFO worker-3 request
// 1234567 done in 17 ms", one in 8 followed by an untimed line "    at
// step_5 (worker.c:412)". In the new file 1% of the entries have a timestamp
// a second later; 0.2% of the untimed lines differ, 0.1% are left out and
// 0.1% of the entries are followed by a new untimed line.
std::string log_entry(bench::Random& random, std::uint64_t number, unsigned late) {
  static const char* const kLevels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN"};
  const std::uint64_t second = number / 4 + late;
  char line[160];
  std::snprintf(line, sizeof line, "2026-12-%02llu %02llu:%02llu:%02llu.%03u %s worker-%u request %07llu done in %u ms",
                static_cast<unsigned long long>(1 + second / 86400 % 28),
                static_cast<unsigned long long>(second / 3600 % 24), static_cast<unsigned long long>(second / 60 % 60),
                static_cast<unsigned long long>(second % 60), static_cast<unsigned>(number % 4 * 250 + 17),
                kLevels[random.below(5)], random.below(16), static_cast<unsigned long long>(number % 10'000'000),
                random.below(500));
  return line;
}

std::string untimed_line(bench::Random& random, unsigned change) {
  return "    at step_" + std::to_string(random.below(40)) + " (worker.c:" + std::to_string(random.below(900) + change) +
         ")";
}

void write_log_pair(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  bench::Random random{20261217}, edits{7};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0, written = 0; written < lines; ++i) {
    bench::Random same = random;
    old_file << log_entry(random, i, 0) << '\n';
    new_file << log_entry(same, i, edits.below(100) == 0 ? 1 : 0) << '\n';
    ++written;
    if (i % 8 == 7) {
      same = random;
      old_file << untimed_line(random, 0) << '\n';
      const unsigned edit = edits.below(1000);
      if (edit >= 3) new_file << untimed_line(same, edit < 5 ? 1000 : 0) << '\n';
      ++written;
    }
    if (edits.below(1000) == 0) new_file << untimed_line(edits, 2000) << '\n';
  }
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
      {"-I timestamp", {"-I", kTimestamp}},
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

  // -I on the log-like pair, where it leaves changes out.
  const std::string old_log = (folder / "old.log").string(), new_log = (folder / "new.log").string();
  write_log_pair(old_log, new_log, lines);
  std::printf("log-like pair: %llu lines, %.1f MB and %.1f MB\n", static_cast<unsigned long long>(lines),
              std::filesystem::file_size(old_log) / 1e6, std::filesystem::file_size(new_log) / 1e6);
  const std::vector<std::string> timestamps = {"-I", kTimestamp};
  ok = bench::compare("log, -I timestamp, --minimal",
                      command({program, "--batch", "--minimal"}, timestamps, old_log, new_log),
                      command({"diff", "--minimal"}, timestamps, old_log, new_log), runs, "diff --minimal",
                      bench::run_through_pipe) &&
       ok;
  ok = bench::compare("log, -I timestamp, default matching", command({program, "--batch"}, timestamps, old_log, new_log),
                      command({program, "--batch"}, {}, old_log, new_log), runs, "veldrift without it",
                      bench::run_through_pipe) &&
       ok;
  {
    const std::string ours = (folder / "ours.out").string(), theirs = (folder / "diff.out").string();
    bench::run(command({program, "--batch", "--minimal"}, timestamps, old_log, new_log), ours);
    bench::run(command({"diff", "--minimal"}, timestamps, old_log, new_log), theirs);
    const size_t our_count = changed_lines(ours), their_count = changed_lines(theirs);
    bench::run(command({"diff", "--minimal"}, {}, old_log, new_log), theirs);
    const size_t unfiltered = changed_lines(theirs);
    std::printf("log, -I timestamp, changed lines listed: --minimal %zu, diff --minimal %zu%s (%zu without -I)\n",
                our_count, their_count, our_count == their_count ? "" : " (they differ)", unfiltered);
    std::fflush(stdout);
    ok = ok && our_count == their_count && our_count < unfiltered;
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
