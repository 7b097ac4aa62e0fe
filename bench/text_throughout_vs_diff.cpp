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
//
// Every line of both files is reported, and each report is one post to the
// list box and one yield of the worker; GNU diff pays nothing alike. So for
// each size three figures are printed:
//   program      the comparison as the program runs it (loading, the worker,
//                and every report taken into the list box), wall time, and
//                its ratio to GNU diff's;
//   report road  as many posts and yields of like report lines alone, on one
//                thread, processor time;
//   without the yields  the comparison run on one thread with its yields
//                skipped (below), its reports still posted and then taken into
//                the list box, processor time, and its ratio to GNU diff's:
//                what the comparison costs without handing each report over
//                to the user-interface thread. Skipping the yields also keeps
//                the scheduler, and with it the load of the machine, out of
//                the figure.
// Then the growth from the small to the large size: each time ratio divided
// by the ratio of the line counts (about 1.2 for n log n, 10 for n squared).
// Last, the same pair at a tenth of the small size with the line-by-line
// look-ahead (the plain scan), for how it grew before.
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
#include <time.h>

#include <sys/syscall.h>
#include <unistd.h>

#include "pm/driver.h"

// DosSleep(0) yields through sched_yield. The benchmark's own definition
// takes the place of the C library's in this program, so that the yields can
// be skipped while the comparison's own time is measured.
namespace {
std::atomic<bool> skip_yields{false};
}

extern "C" int sched_yield() noexcept {
  if (skip_yields) return 0;
  return static_cast<int>(syscall(SYS_sched_yield));
}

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

// Lets posted messages wait in the queue: nobody is woken for them.
class QuietDriver : public pm::Driver {
 public:
  void wait() override {}
  void wake() override {}
  ULONG messageBox(HWND, PCSZ, PCSZ, ULONG, ULONG style) override { return pm::defaultMessageBoxAnswer(style); }
};

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double children_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// `reports` posts of a report line like the comparison's, each followed by a
// yield, as the worker makes them.
void post_reports(ULONG reports) {
  std::string report = "Ins(#0000) new 12345: alpha value return count while offset ";
  for (ULONG i = 0; i < reports; ++i) {
    WinPostMsg(hwnd_lb, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(report.c_str()));
    DosSleep(0);
  }
}

// Processor time of `work` on this thread, after loading the pair when
// `load` is set, its posts then taken into the list box; the yields are
// skipped unless `yields` is set. -1 when the pair cannot be loaded.
template <class Work>
double on_one_thread(const Files& files, bool load, bool yields, Work work) {
  WinSendMsg(hwnd_lb, LM_DELETEALL, 0, 0);
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", files.old_path.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", files.new_path.c_str());
  QuietDriver quiet;
  pm::setDriver(&quiet);
  skip_yields = !yields;
  double start = thread_seconds();
  bool loaded = !load || loadfile() == 0;
  if (loaded) work();
  pm::pumpPending();
  double elapsed = thread_seconds() - start;
  skip_yields = false;
  pm::setDriver(nullptr);
  release_images();
  return loaded ? elapsed : -1;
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
  double program = -1;   // the program's road, wall time
  double diff = -1;      // GNU diff, wall time
  double diff_cpu = -1;  // GNU diff, processor time
  double road = -1;      // the posts and yields alone, processor time
  double compare = -1;   // the comparison on one thread, no yields, processor time
  ULONG reports = 0;
};

// The best of `runs` of each measure on one pair of this size.
Timing time_size(const Files& files, std::uint64_t lines, Pair pair, int runs) {
  generate(files, lines, pair);
  std::vector<double> program, diff, diff_cpu, road, compare_alone;
  Timing timing;
  for (int run = 0; run < runs; ++run) {
    program.push_back(time_text_compare(files.old_path, files.new_path, timing.reports));
    double children = children_seconds();
    diff.push_back(time_diff(files.old_path, files.new_path));
    diff_cpu.push_back(children_seconds() - children);
    road.push_back(on_one_thread(files, false, true, [&] { post_reports(timing.reports); }));
    compare_alone.push_back(on_one_thread(files, true, false, [] { compare_lines(); }));
    if (program.back() < 0 || diff.back() < 0 || compare_alone.back() < 0) {
      std::fprintf(stderr, "%s, %llu lines: run %d failed\n", name_of(pair), static_cast<unsigned long long>(lines),
                   run + 1);
      return {};
    }
  }
  timing.program = best(program);
  timing.diff = best(diff);
  timing.diff_cpu = best(diff_cpu);
  timing.road = best(road);
  timing.compare = best(compare_alone);
  std::printf("  %8llu lines, %u reports; GNU diff %.3f s (processor %.3f s)\n", static_cast<unsigned long long>(lines),
              timing.reports, timing.diff, timing.diff_cpu);
  std::printf("    program             %.3f s, ratio to diff %.2f\n", timing.program, timing.program / timing.diff);
  std::printf("    report road alone   %.3f s processor\n", timing.road);
  std::printf("    without the yields  %.3f s processor, ratio to diff %.2f\n", timing.compare,
              timing.compare / timing.diff_cpu);
  return timing;
}

bool run_pair(const Files& files, Pair pair, std::uint64_t small, int runs) {
  std::printf("%s lines, no blank line:\n", name_of(pair));
  const std::uint64_t large = small * 10;
  Timing at_small = time_size(files, small, pair, runs);
  if (at_small.program < 0) return false;
  Timing at_large = time_size(files, large, pair, runs);
  if (at_large.program < 0) return false;
  double growth = at_large.program / at_small.program;
  double growth_own = at_large.compare / at_small.compare;
  std::printf("  growth %llu -> %llu lines: program x%.1f, ratio of ratios (time ratio / line ratio) %.2f; "
              "without the yields x%.1f, ratio of ratios %.2f; GNU diff x%.1f\n",
              static_cast<unsigned long long>(small), static_cast<unsigned long long>(large), growth, growth / 10,
              growth_own, growth_own / 10, at_large.diff / at_small.diff);

  const std::uint64_t tenth = small / 10;
  generate(files, tenth, pair);
  ULONG reports = 0;
  double plain = time_text_compare(files.old_path, files.new_path, reports, compare_plain);
  double indexed = time_text_compare(files.old_path, files.new_path, reports, compare);
  std::printf("  %llu lines, program with the plain scan: %.3f s; as it runs now: %.3f s\n",
              static_cast<unsigned long long>(tenth), plain, indexed);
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
