// Times a text comparison that reports a million lines into the list box on
// the Qt driver (a real window on the display) against the headless driver,
// and measures the longest stall of Qt's event loop meanwhile.
//
//   xvfb-run -a bench_qt_text_report [LINES [RUNS]]
//       default 1,000,000 lines, 3 runs per driver of which the best counts
//
// The old file has LINES lines and the new file is empty, so every line is
// reported ("Del"). A run counts from loading to the moment the view shows
// every reported line. A timer of Qt's ticks every 10 ms; the longest gap
// between two ticks while the comparison runs is the longest stall. Emptying
// the list of the run before (Refresh) and loading the files happen on the
// user-interface thread before the worker starts, as the program does them;
// that pause is reported on its own.
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "engine/textcompare.h"
#include "pm/qt/qtdriver.h"
#include "pm/pm.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> compare_done{false};
// How long the last run took to empty the list and load the files, in ms.
double preparing_ms = 0;

MRESULT bench_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_COMPARE_DONE) {
    compare_done = true;
    return 0;
  }
  if (msg == WM_CREATE) return 0;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void generate(const std::string& old_path, const std::string& new_path, unsigned long lines) {
  std::string text;
  text.reserve(lines * 40);
  for (unsigned long i = 0; i < lines; ++i)
    text += "line " + std::to_string(i) + ": alpha beta gamma delta value\n";
  std::ofstream(old_path, std::ios::binary) << text;
  std::ofstream(new_path, std::ios::binary);
}

// One comparison as the program runs it, with its message loop; done() says
// when the reports have all been shown. Returns the seconds taken, or -1.
double time_run(const std::string& old_path, const std::string& new_path, const std::function<bool()>& shown,
                const std::function<void()>& started = [] {}) {
  auto before = Clock::now();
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
  preparing_ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
  started();
  QMSG m;
  while (!compare_done && WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  while (!shown()) {
    // The view catches up with the last reports on its next turns.
    WinPostMsg(hwndmain, WM_NULL, 0, 0);
    if (WinGetMsg(0, &m, 0, 0, 0)) WinDispatchMsg(0, &m);
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  DosWaitThread(&tid, DCWW_WAIT);
  return elapsed;
}

void make_windows() {
  WinRegisterClass(0, WC_FRAME, bench_proc, 0, 0);
  WinRegisterClass(0, "BenchClient", bench_proc, 0, 0);
  hwndmain = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Veldrift", 0, 0, 0, 0, 0, 0, HWND_TOP, 300, nullptr, nullptr);
  HWND client = WinCreateWindow(hwndmain, "BenchClient", "", WS_VISIBLE, 0, 0, 0, 0, hwndmain, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  hwnd_lb = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 1, 1, 800, 600, client, HWND_TOP,
                            107, nullptr, nullptr);
  WinSetWindowPos(hwndmain, HWND_TOP, 0, 0, 1024, 768, SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

double best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  unsigned long lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::filesystem::path folder = "/tmp/veldrift-bench-qt";
  std::filesystem::create_directories(folder);
  std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  generate(old_path, new_path, lines);

  QApplication app(argc, argv);
  WinInitialize(0);
  WinCreateMsgQueue(0, 0);

  // The headless driver first: the same windows, drawn nowhere.
  make_windows();
  auto count = [] { return LONGFROMMR(WinSendMsg(hwnd_lb, LM_QUERYITEMCOUNT, 0, 0)); };
  std::vector<double> headless;
  for (int run = 0; run < runs; ++run) {
    double t = time_run(old_path, new_path, [&] { return count() == lines; });
    std::printf("  headless run %d: %.3f s, %lu reports\n", run + 1, t, static_cast<unsigned long>(count()));
    if (t < 0) return 2;
    headless.push_back(t);
  }
  pm::resetForTests();

  pm::qt::Installed qt;
  make_windows();
  auto* view = qobject_cast<QTableView*>(qt.driver().widgetOf(hwnd_lb));
  if (!view) return 2;
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    qint64 gap = sinceTick.restart();
    if (std::getenv("BENCH_TRACE") && gap > 30) std::printf("    gap %lld ms\n", static_cast<long long>(gap));
    longestGap = std::max(longestGap, gap);
  });
  std::vector<double> onQt;
  std::vector<qint64> stalls;
  for (int run = 0; run < runs; ++run) {
    longestGap = 0;
    sinceTick.start();
    ticker.start();
    double t = time_run(
        old_path, new_path, [&] { return static_cast<unsigned long>(view->model()->rowCount()) == lines; },
        [&] {
          longestGap = 0;
          sinceTick.restart();
        });
    ticker.stop();
    std::printf("  Qt run %d: %.3f s, %d rows shown, longest event-loop stall %lld ms "
                "(before it: emptying the list and loading %.0f ms)\n",
                run + 1, t, view->model()->rowCount(), static_cast<long long>(longestGap), preparing_ms);
    if (t < 0) return 2;
    onQt.push_back(t);
    stalls.push_back(longestGap);
  }
  double h = best(headless), q = best(onQt);
  qint64 worstStall = *std::max_element(stalls.begin(), stalls.end());
  std::printf("%lu reported lines: headless %.3f s, Qt %.3f s, ratio Qt/headless %.2f (limit 1.50); "
              "longest stall %lld ms (limit 100)\n",
              lines, h, q, q / h, static_cast<long long>(worstStall));
  std::filesystem::remove_all(folder);
  return (q / h <= 1.5 && worstStall <= 100) ? 0 : 1;
}
