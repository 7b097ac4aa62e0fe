// Times a text comparison of two large files (loading, the worker's pass and
// every report taken into the list box) against GNU diff on the same pair.
//
//   bench_text_vs_diff [LINES [RUNS [paired|random]]]
//       default 1,500,000 lines (about 70 MB a file), 3 runs of which the best
//       counts, and both pairs
//
// The files are generated into /tmp/veldrift-bench: CR LF lines, a blank line
// every 20 lines, and 1% of the lines changed, inserted or deleted in the new
// file, always the same for the same LINES. Two pairs are timed:
//   random  each edit's kind drawn at random, so inserted and deleted lines
//           drift the files apart as they go (by some hundred lines at the end);
//   paired  the kinds taken in turn (change, insert, delete), so every
//           insertion is soon made up by a deletion and the files stay in step.
// The comparison passes over the files in step and looks ahead no further than
// the next blank line; once the files are further apart than that, it reports
// most lines of both, which the random pair shows.
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "engine/textcompare.h"
#include "pm/headless/headless.h"
#include "pm/pm.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

// A small deterministic generator (splitmix64), so every run sees the same files.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "value", "index", "buffer", "return",
                              "count", "while", "const", "static", "struct", "offset", "length", "print"};

std::string text_line(Random& random, std::uint64_t number) {
  std::string line = "line " + std::to_string(number) + ":";
  unsigned words = 4 + random.below(5);
  for (unsigned i = 0; i < words; ++i) {
    line += ' ';
    line += kWords[random.below(16)];
  }
  return line;
}

enum class Edits { Random, Paired };

// Writes the old and the new file; returns the number of edits made.
std::uint64_t generate(const std::string& old_path, const std::string& new_path, std::uint64_t lines,
                       Edits edits_kind) {
  Random random{20240601};
  std::string old_file, new_file;
  old_file.reserve(lines * 48);
  new_file.reserve(lines * 48);
  std::uint64_t edits = 0;
  for (std::uint64_t i = 0; i < lines; ++i) {
    std::string line = (i % 20 == 19) ? std::string() : text_line(random, i);
    old_file += line + "\r\n";
    if (line.empty() || random.below(100) != 0) {
      new_file += line + "\r\n";
      continue;
    }
    unsigned kind = edits_kind == Edits::Random ? random.below(3) : static_cast<unsigned>(edits % 3);
    ++edits;
    switch (kind) {
      case 0:  // changed
        new_file += line + " changed\r\n";
        break;
      case 1:  // inserted before it
        new_file += text_line(random, lines + i) + "\r\n" + line + "\r\n";
        break;
      default:  // deleted
        break;
    }
  }
  std::ofstream(old_path, std::ios::binary) << old_file;
  std::ofstream(new_path, std::ios::binary) << new_file;
  return edits;
}

std::atomic<bool> compare_done{false};

MRESULT bench_main_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_COMPARE_DONE) {
    compare_done = true;
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One text comparison as the program runs it; returns its time, or -1.
double time_text_compare(const std::string& old_path, const std::string& new_path, ULONG& reports) {
  WinSendMsg(hwnd_lb, LM_DELETEALL, 0, 0);
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", old_path.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", new_path.c_str());
  compare_done = false;
  stop_requested = 0;

  auto start = Clock::now();
  if (loadfile() != 0) return -1;
  TID tid = 0;
  if (DosCreateThread(&tid, compare, 0, CREATE_READY, 8192) != NO_ERROR) return -1;
  ThreadID = tid;
  bool done = pm::headless::runUntil([] { return compare_done.load(); }, std::chrono::minutes(10));
  DosWaitThread(&tid, DCWW_WAIT);
  double elapsed = seconds_since(start);

  reports = LONGFROMMR(WinSendMsg(hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
  return done ? elapsed : -1;
}

double time_diff(const std::string& old_path, const std::string& new_path) {
  std::string command = "diff '" + old_path + "' '" + new_path + "' > /dev/null";
  auto start = Clock::now();
  int status = std::system(command.c_str());
  double elapsed = seconds_since(start);
  // diff exits 1 when the files differ, as they do here.
  return (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) ? elapsed : -1;
}

// Times both on one generated pair and prints the figures; false on a failure.
bool run_pair(const char* name, Edits kind, std::uint64_t lines, int runs) {
  std::filesystem::path folder = "/tmp/veldrift-bench";
  std::filesystem::create_directories(folder);
  std::string old_path = (folder / "old.txt").string();
  std::string new_path = (folder / "new.txt").string();

  std::uint64_t edits = generate(old_path, new_path, lines, kind);
  std::printf("%s edits: %llu lines, old %.1f MB, new %.1f MB, %llu edits\n", name,
              static_cast<unsigned long long>(lines), std::filesystem::file_size(old_path) / 1e6,
              std::filesystem::file_size(new_path) / 1e6, static_cast<unsigned long long>(edits));

  std::vector<double> text_times, diff_times;
  ULONG reports = 0;
  for (int run = 0; run < runs; ++run) {
    double text = time_text_compare(old_path, new_path, reports);
    double diff = time_diff(old_path, new_path);
    if (text < 0 || diff < 0) {
      std::fprintf(stderr, "run %d failed (text %.3f, diff %.3f)\n", run + 1, text, diff);
      return false;
    }
    std::printf("  run %d: text comparison %.3f s (%u reports), GNU diff %.3f s\n", run + 1, text, reports, diff);
    text_times.push_back(text);
    diff_times.push_back(diff);
  }
  double best_text = *std::min_element(text_times.begin(), text_times.end());
  double best_diff = *std::min_element(diff_times.begin(), diff_times.end());
  std::printf("  best of %d: text comparison %.3f s, GNU diff %.3f s, ratio text/diff %.2f\n", runs, best_text,
              best_diff, best_text / best_diff);
  std::filesystem::remove(old_path);
  std::filesystem::remove(new_path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  WinInitialize(0);
  WinCreateMsgQueue(0, 0);
  WinRegisterClass(0, "BenchMain", bench_main_proc, 0, 0);
  hwndmain = WinCreateWindow(HWND_DESKTOP, "BenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  hwnd_lb = WinCreateWindow(hwndmain, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, hwndmain, HWND_TOP, 107, nullptr,
                            nullptr);

  std::string only = argc > 3 ? argv[3] : "";
  bool ok = true;
  if (only != "random") ok = ok && run_pair("paired", Edits::Paired, lines, runs);
  if (only != "paired") ok = ok && run_pair("random", Edits::Random, lines, runs);
  return ok ? 0 : 2;
}
