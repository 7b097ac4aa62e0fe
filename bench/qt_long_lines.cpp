// Two files of one very long line each, compared as text into the list box
// on the Qt driver (a real window on the display): how long the event loop
// stops at most while the two reports are shown, scrolled and repainted, and
// how long showing them takes against GNU diff on the same pair.
//
//   xvfb-run -a bench_qt_long_lines [MEGABYTES [RUNS [LINES]]]
//       default one line of 10 MB per file, 3 runs, ours and GNU diff's
//       alternating; with LINES, that many lines of MEGABYTES each, so that
//       a screenful of long reports is shown at once
//
// A timer of Qt's ticks every 10 ms; the longest gap between two ticks from
// the start of the worker until the reports have been shown, scrolled to
// their ends and back and repainted is the longest pause (limit 50 ms).
// Loading both files happens on the user-interface thread before the worker
// starts, as the program does it; that pause is reported on its own.
#include "bench/text_bench.h"
#include "pm/qt/qtdriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using text_bench::Clock;
using text_bench::compare_done;

constexpr qint64 kPauseLimitMs = 50;

// Lines of words, about megabytes * 2^20 bytes each and numbered; each new
// line differs from the old one in its first word.
void generate(const std::string& old_path, const std::string& new_path, double megabytes, unsigned long lines) {
  const std::string words = "alpha beta gamma delta value index buffer return count while ";
  const size_t bytes = static_cast<size_t>(megabytes * 1024 * 1024);
  std::string body;
  body.reserve(bytes + words.size());
  while (body.size() < bytes) body += words;
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (unsigned long i = 0; i < lines; ++i) {
    old_file << "old " << i << ' ' << body << '\n';
    new_file << "new " << i << ' ' << body << '\n';
  }
}

void make_windows() {
  WinRegisterClass(0, WC_FRAME, text_bench::bench_main_proc, 0, 0);
  WinRegisterClass(0, "BenchClient", text_bench::bench_main_proc, 0, 0);
  hwndmain = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Veldrift", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr, nullptr);
  HWND client = WinCreateWindow(hwndmain, "BenchClient", "", WS_VISIBLE, 0, 0, 0, 0, hwndmain, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  hwnd_lb = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 1, 1, 800, 600, client, HWND_TOP,
                            107, nullptr, nullptr);
  WinSetWindowPos(hwndmain, HWND_TOP, 0, 0, 1024, 768, SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

// Runs the layer's loop, as the program does, until done() holds; the
// ticker's WM_NULL makes it look at least every tick.
template <typename Done>
void pump_until(Done done) {
  QMSG m;
  while (!done())
    if (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
}

struct Run {
  double seconds = -1;   // from loading to both reports shown and painted
  double loading_ms = 0;  // on the user-interface thread, before the worker
  qint64 longest_pause_ms = 0;
  qint64 longest_paint_ms = 0;
};

// The paints a person causes: the reports scrolled to their ends and back, and repainted.
qint64 scroll_and_repaint(QTableView* view) {
  QElapsedTimer paint;
  qint64 longest = 0;
  QScrollBar* bar = view->horizontalScrollBar();
  for (int value : {bar->maximum(), bar->maximum() / 2, 0}) {
    bar->setValue(value);
    paint.start();
    view->viewport()->repaint();
    longest = std::max(longest, paint.elapsed());
    QApplication::processEvents();
  }
  return longest;
}

Run time_run(const std::string& old_path, const std::string& new_path, int reports, QTableView* view,
             qint64& longest_gap, QElapsedTimer& since_tick) {
  Run run;
  auto start = Clock::now();
  WinSendMsg(hwnd_lb, LM_DELETEALL, 0, 0);
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", old_path.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", new_path.c_str());
  compare_done = false;
  stop_requested = 0;
  if (loadfile() != 0) return run;
  TID tid = 0;
  if (DosCreateThread(&tid, compare, 0, CREATE_READY, 8192) != NO_ERROR) return run;
  ThreadID = tid;
  run.loading_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  longest_gap = 0;
  since_tick.restart();
  pump_until([] { return compare_done.load(); });
  pump_until([&] { return view->model()->rowCount() == reports; });
  run.longest_paint_ms = scroll_and_repaint(view);
  run.seconds = text_bench::seconds_since(start);
  // A few more turns, so a pause at the very end is seen by the timer.
  QElapsedTimer settle;
  settle.start();
  pump_until([&] { return settle.elapsed() > 50; });
  run.longest_pause_ms = longest_gap;
  DosWaitThread(&tid, DCWW_WAIT);
  return run;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 10;
  int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 3;
  unsigned long lines = argc > 3 ? std::max(1ul, std::strtoul(argv[3], nullptr, 10)) : 1;
  std::filesystem::path folder = "/tmp/veldrift-bench-qt-long";
  std::filesystem::create_directories(folder);
  std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  generate(old_path, new_path, megabytes, lines);

  char name[] = "bench_qt_long_lines";
  int qt_argc = 1;
  char* qt_argv[] = {name, nullptr};
  QApplication app(qt_argc, qt_argv);
  WinInitialize(0);
  WinCreateMsgQueue(0, 0);
  pm::qt::Installed qt;
  make_windows();
  auto* view = qobject_cast<QTableView*>(qt.driver().widgetOf(hwnd_lb));
  if (!view) return 2;

  QElapsedTimer since_tick;
  qint64 longest_gap = 0;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest_gap = std::max(longest_gap, since_tick.restart());
    WinPostMsg(hwndmain, WM_NULL, 0, 0);
  });
  since_tick.start();
  ticker.start();

  std::vector<double> ours, diffs;
  std::vector<qint64> pauses, paints;
  for (int i = 0; i < runs; ++i) {
    Run run = time_run(old_path, new_path, static_cast<int>(2 * lines), view, longest_gap, since_tick);
    double diff = text_bench::time_diff(old_path, new_path);
    if (run.seconds < 0 || diff < 0) {
      std::fprintf(stderr, "run %d failed (ours %.3f s, GNU diff %.3f s)\n", i + 1, run.seconds, diff);
      return 2;
    }
    std::printf("  run %d: shown in %.3f s (loading %.0f ms), GNU diff %.3f s; longest pause %lld ms, "
                "longest paint %lld ms\n",
                i + 1, run.seconds, run.loading_ms, diff, static_cast<long long>(run.longest_pause_ms),
                static_cast<long long>(run.longest_paint_ms));
    ours.push_back(run.seconds);
    diffs.push_back(diff);
    pauses.push_back(run.longest_pause_ms);
    paints.push_back(run.longest_paint_ms);
  }
  double o = median(ours), d = median(diffs);
  qint64 worst_pause = *std::max_element(pauses.begin(), pauses.end());
  qint64 worst_paint = *std::max_element(paints.begin(), paints.end());
  std::printf("%lu line(s) of %g MB in each file, median of %d: shown %.3f s, GNU diff %.3f s, ratio ours/diff "
              "%.2f; longest event-loop pause %lld ms (limit %lld), longest paint %lld ms\n",
              lines, megabytes, runs, o, d, o / d, static_cast<long long>(worst_pause),
              static_cast<long long>(kPauseLimitMs), static_cast<long long>(worst_paint));
  std::filesystem::remove_all(folder);
  return worst_pause <= kPauseLimitMs ? 0 : 1;
}
