// Unified diffs against GNU diff, whole process each, alternating, output
// read through a pipe as a script reads a patch: `veldrift --batch -u
// --minimal` against `diff -u` on the realistic pair of the text benchmarks
// (two CR LF files of 1.5 million lines, 0.5% of the lines changed, 0.25%
// deleted, 0.25% inserted), and the default matching's `-u` beside it. The
// patch's changed lines are counted against diff's.
//
//   bench_unified_vs_diff [RUNS [LINES]]   default 3 runs, 1,500,000 lines
//
// Prints each run, the medians of time and peak memory and the ratios to
// diff's; exits 2 when `-u --minimal` takes longer than diff -u. Data go to
// /tmp/veldrift-bench-unified and are deleted at the end.
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Lines of a patch that delete or insert.
size_t changed_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  size_t count = 0;
  for (std::string line; std::getline(in, line);)
    if ((line.starts_with("-") && !line.starts_with("--- ")) || (line.starts_with("+") && !line.starts_with("+++ ")))
      ++count;
  return count;
}

// Time ratio of the median runs, through a pipe, alternating.
double time_ratio(const char* title, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                  int runs, bool& ok) {
  std::vector<double> our_time, peer_time, our_mem, peer_mem;
  for (int i = 0; i < runs; ++i) {
    const bench::Measure a = bench::run_through_pipe(ours);
    const bench::Measure b = bench::run_through_pipe(peer);
    if (a.status < 0 || a.status > 1 || b.status < 0 || b.status > 1) {
      std::fprintf(stderr, "%s: run %d failed (ours %d, diff %d)\n", title, i + 1, a.status, b.status);
      ok = false;
      return 0;
    }
    our_time.push_back(a.seconds);
    peer_time.push_back(b.seconds);
    our_mem.push_back(a.peak_mb);
    peer_mem.push_back(b.peak_mb);
    std::printf("  %s run %d: veldrift %.3f s %.0f MB, diff -u %.3f s %.0f MB\n", title, i + 1, a.seconds, a.peak_mb,
                b.seconds, b.peak_mb);
  }
  const double t = bench::median(our_time), pt = bench::median(peer_time);
  const double m = bench::median(our_mem), pm = bench::median(peer_mem);
  std::printf("%s, medians of %d: veldrift %.3f s %.0f MB, diff -u %.3f s %.0f MB; time ratio %.2f, memory ratio %.2f\n",
              title, runs, t, m, pt, pm, t / pt, m / pm);
  std::fflush(stdout);
  return t / pt;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const std::uint64_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-unified";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  bench::write_realistic(old_path, new_path, lines);
  std::printf("realistic pair: %llu lines, %.1f MB and %.1f MB\n", static_cast<unsigned long long>(lines),
              std::filesystem::file_size(old_path) / 1e6, std::filesystem::file_size(new_path) / 1e6);

  bool ok = true;
  const double minimal = time_ratio("realistic, -u --minimal", {program, "--batch", "-u", "--minimal", old_path, new_path},
                                    {"diff", "-u", old_path, new_path}, runs, ok);
  time_ratio("realistic, -u", {program, "--batch", "-u", old_path, new_path}, {"diff", "-u", old_path, new_path}, runs,
             ok);

  const std::string ours = (folder / "ours.patch").string(), theirs = (folder / "diff.patch").string();
  bench::run({program, "--batch", "-u", "--minimal", old_path, new_path}, ours);
  bench::run({"diff", "-u", old_path, new_path}, theirs);
  std::printf("realistic, changed lines in the patch: -u --minimal %zu, diff -u %zu\n", changed_lines(ours),
              changed_lines(theirs));
  std::filesystem::remove_all(folder);
  if (ok && minimal > 1.0) std::printf("-u --minimal took longer than diff -u\n");
  return ok && minimal <= 1.0 ? 0 : 2;
}
