// Times the text comparison of two files that differ throughout and hold no
// blank line against GNU diff, at two sizes, to show how its time grows.
//
//   bench_text_throughout_vs_diff [LINES [RUNS [distinct|shuffled]]]
//       default 100,000 lines and ten times as many, 3 runs of which the best
//       counts, and both pairs
//
// The files are generated into /tmp/veldrift-bench: CR LF lines of about 45
// bytes, no blank line, always the same for the same LINES. Two pairs:
//   distinct  no line of the new file is in the old file: every look-ahead
//             over the old file runs to its end;
//   shuffled  the new file holds the old file's lines in another order: every
//             look-ahead finds its line somewhere further on.
// Printed for each size: the comparison's time (loading, the worker and every
// report taken into the list box), GNU diff's, and their ratio; then the
// growth from the small to the large size: the time ratio divided by the
// ratio of the line counts (about 1.2 for n log n, 10 for n squared).
//
// Every line of both files is reported, and each report is one post and one
// yield of the worker. The "report road" line times that many posts of such
// lines, taken into the list box, without any comparison: the share of the
// comparison's time that the reports take. The "plain scan" line times the
// same pair at a tenth of the small size with the line-by-line look-ahead.
#include "text_bench.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/time.h>

namespace {

using namespace text_bench;

enum class Pair { Distinct, Shuffled };

const char* name_of(Pair pair) { return pair == Pair::Distinct ? "distinct" : "shuffled"; }

struct Files {
  std::string old_path;
  std::string new_path;
};

void generate(const Files& files, std::uint64_t lines, Pair pair) {
  Random random{19930701};
  std::vector<std::string> old_lines, new_lines;
  old_lines.reserve(lines);
  for (std::uint64_t i = 0; i < lines; ++i) old_lines.push_back(text_line(random, i, "old"));
  if (pair == Pair::Distinct) {
    new_lines.reserve(lines);
    for (std::uint64_t i = 0; i < lines; ++i) new_lines.push_back(text_line(random, i, "new"));
  } else {
    new_lines = old_lines;
    for (std::uint64_t i = lines; i > 1; --i) std::swap(new_lines[i - 1], new_lines[random.next() % i]);
  }
  std::ofstream old_file(files.old_path, std::ios::binary), new_file(files.new_path, std::ios::binary);
  for (const std::string& line : old_lines) old_file << line << "\r\n";
  for (const std::string& line : new_lines) new_file << line << "\r\n";
}

// The report road alone: as many posts as `road_reports`, each of a report
// line like the comparison's followed by a yield, then the end message.
ULONG road_reports = 0;

void post_reports(ULONG) {
  std::string report = "Ins(#0000) new 12345: alpha value return count while offset ";
  for (ULONG i = 0; i < road_reports; ++i) {
    WinPostMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(report.c_str()));
    DosSleep(0);
  }
  release_images();
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_COMPARE_DONE, 0, 0);
}

// The worker's processor time in the last run of compare_measured: user time
// (the comparison itself: splitting, look-ahead, index, forming the reports)
// and system time (mostly the posts' wake-ups and the yields).
double worker_user = 0, worker_system = 0;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// compare, with its processor time taken before it ends.
void compare_measured(ULONG) {
  compare_lines();
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  worker_user = seconds(usage.ru_utime);
  worker_system = seconds(usage.ru_stime);
  release_images();
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_COMPARE_DONE, 0, 0);
}

// The worker with the line-by-line look-ahead.
void compare_plain(ULONG) {
  LookAhead plain;
  plain.indexed = false;
  compare_lines(plain);
  release_images();
  ThreadID = 0;
  WinPostMsg(hwndmain, UM_COMPARE_DONE, 0, 0);
}

struct Timing {
  double text = -1;   // the program's road, wall time
  double diff = -1;   // GNU diff, wall time
  double road = -1;   // the report road alone, wall time
  double alone = -1;  // loading plus the worker's user time
  double system = -1; // the worker's system time
  ULONG reports = 0;
};

double time_load(const Files& files) {
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", files.old_path.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", files.new_path.c_str());
  auto start = Clock::now();
  if (loadfile() != 0) return -1;
  double elapsed = seconds_since(start);
  release_images();
  return elapsed;
}

// The best of `runs` of each measure on one pair of this size.
Timing time_size(const Files& files, std::uint64_t lines, Pair pair, int runs) {
  generate(files, lines, pair);
  std::vector<double> text_times, diff_times, road_times, alone_times, system_times;
  Timing timing;
  for (int run = 0; run < runs; ++run) {
    double text = time_text_compare(files.old_path, files.new_path, timing.reports);
    double diff = time_diff(files.old_path, files.new_path);
    road_reports = timing.reports;
    ULONG reports = 0;
    double road = time_text_compare(files.old_path, files.new_path, reports, post_reports);
    double load = time_load(files);
    double measured = time_text_compare(files.old_path, files.new_path, reports, compare_measured);
    if (text < 0 || diff < 0 || road < 0 || load < 0 || measured < 0) {
      std::fprintf(stderr, "%s, %llu lines: run %d failed\n", name_of(pair), static_cast<unsigned long long>(lines),
                   run + 1);
      return {};
    }
    text_times.push_back(text);
    diff_times.push_back(diff);
    road_times.push_back(road);
    alone_times.push_back(load + worker_user);
    system_times.push_back(worker_system);
  }
  timing.text = best(text_times);
  timing.diff = best(diff_times);
  timing.road = best(road_times);
  timing.alone = best(alone_times);
  timing.system = best(system_times);
  std::printf("  %8llu lines: text comparison %.3f s (%u reports), GNU diff %.3f s, ratio text/diff %.2f\n",
              static_cast<unsigned long long>(lines), timing.text, timing.reports, timing.diff,
              timing.text / timing.diff);
  std::printf("    the report road alone (as many posts and yields, taken into the list box): %.3f s\n", timing.road);
  std::printf("    the comparison without it (loading + worker user time): %.3f s, ratio to diff %.2f; "
              "worker system time %.3f s\n",
              timing.alone, timing.alone / timing.diff, timing.system);
  return timing;
}

bool run_pair(const Files& files, Pair pair, std::uint64_t small, int runs) {
  std::printf("%s lines, no blank line:\n", name_of(pair));
  const std::uint64_t large = small * 10;
  Timing at_small = time_size(files, small, pair, runs);
  if (at_small.text < 0) return false;
  Timing at_large = time_size(files, large, pair, runs);
  if (at_large.text < 0) return false;
  double growth = at_large.text / at_small.text;
  double growth_alone = at_large.alone / at_small.alone;
  std::printf("  growth %llu -> %llu lines: time x%.1f, ratio of ratios (time ratio / line ratio) %.2f; "
              "without the report road x%.1f, ratio of ratios %.2f; GNU diff time x%.1f\n",
              static_cast<unsigned long long>(small), static_cast<unsigned long long>(large), growth, growth / 10,
              growth_alone, growth_alone / 10, at_large.diff / at_small.diff);

  const std::uint64_t tenth = small / 10;
  generate(files, tenth, pair);
  ULONG reports = 0;
  double plain = time_text_compare(files.old_path, files.new_path, reports, compare_plain);
  double indexed = time_text_compare(files.old_path, files.new_path, reports, compare);
  std::printf("  plain scan at %llu lines: %.3f s, indexed %.3f s\n", static_cast<unsigned long long>(tenth), plain,
              indexed);
  return plain >= 0 && indexed >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::string only = argc > 3 ? argv[3] : "";

  create_windows();
  std::filesystem::path folder = "/tmp/veldrift-bench";
  std::filesystem::create_directories(folder);
  Files files{(folder / "throughout-old.txt").string(), (folder / "throughout-new.txt").string()};

  bool ok = true;
  if (only != "shuffled") ok = ok && run_pair(files, Pair::Distinct, lines, runs);
  if (only != "distinct") ok = ok && run_pair(files, Pair::Shuffled, lines, runs);
  std::filesystem::remove(files.old_path);
  std::filesystem::remove(files.new_path);
  return ok ? 0 : 2;
}
