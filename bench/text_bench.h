// What the text comparison benchmarks share: generated lines, a text
// comparison timed as the program runs it, and GNU diff timed on the same pair.
#pragma once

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
#include <string>
#include <vector>

#include <sys/wait.h>

namespace text_bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// A line of source-like text, about 45 bytes, numbered so that no two are alike.
inline std::string text_line(Random& random, std::uint64_t number, const char* label = "line") {
  static const char* const kWords[] = {"alpha", "beta",  "gamma",  "delta",  "value",  "index",  "buffer", "return",
                                       "count", "while", "const",  "static", "struct", "offset", "length", "print"};
  std::string line = std::string(label) + " " + std::to_string(number) + ":";
  unsigned words = 4 + random.below(5);
  for (unsigned i = 0; i < words; ++i) {
    line += ' ';
    line += kWords[random.below(16)];
  }
  return line;
}

inline std::atomic<bool> compare_done{false};

inline MRESULT bench_main_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_COMPARE_DONE) {
    compare_done = true;
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The main window stand-in and the text result list box, on the headless driver.
inline void create_windows() {
  WinInitialize(0);
  WinCreateMsgQueue(0, 0);
  WinRegisterClass(0, "BenchMain", bench_main_proc, 0, 0);
  hwndmain = WinCreateWindow(HWND_DESKTOP, "BenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  hwnd_lb = WinCreateWindow(hwndmain, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, hwndmain, HWND_TOP, 107, nullptr,
                            nullptr);
}

// One text comparison as the program runs it: loading, the worker `body`
// (compare, or a stand-in that ends as compare does) and every report taken
// into the list box. Returns its time, or -1.
inline double time_text_compare(const std::string& old_path, const std::string& new_path, ULONG& reports,
                                void (*body)(ULONG) = compare) {
  WinSendMsg(hwnd_lb, LM_DELETEALL, 0, 0);
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", old_path.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", new_path.c_str());
  compare_done = false;
  stop_requested = 0;

  auto start = Clock::now();
  if (loadfile() != 0) return -1;
  TID tid = 0;
  if (DosCreateThread(&tid, body, 0, CREATE_READY, 8192) != NO_ERROR) return -1;
  ThreadID = tid;
  bool done = pm::headless::runUntil([] { return compare_done.load(); }, std::chrono::minutes(30));
  DosWaitThread(&tid, DCWW_WAIT);
  double elapsed = seconds_since(start);

  reports = LONGFROMMR(WinSendMsg(hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
  return done ? elapsed : -1;
}

// GNU diff on the same pair, its output thrown away; -1 unless it says the
// files differ.
inline double time_diff(const std::string& old_path, const std::string& new_path) {
  std::string command = "diff '" + old_path + "' '" + new_path + "' > /dev/null";
  auto start = Clock::now();
  int status = std::system(command.c_str());
  double elapsed = seconds_since(start);
  return (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) ? elapsed : -1;
}

inline double best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace text_bench
