// From process start to a usable window: the time from starting the program
// until its main window and the welcome box over it are on the screen, each
// exposed (mapped and ready to draw). For reference, the same for a bare Qt
// Widgets process that shows one main window, built into this benchmark, as
// the peer of the ratio: what any Qt program of ours pays before it does
// anything of its own. Runs alternate, ours then the peer's; medians.
//
//   xvfb-run -a bench_qt_start_window [RUNS]
//
// Each run is a new process (this benchmark started again with the part to
// play); it prints the monotonic clock's reading once the windows are up and
// ends at once. The parent reads the clock before it starts the process. A
// first pair of runs, not counted, warms the file cache for both.
#include "pm/qt/desktop.h"
#include "process.h"
#include "shell/main.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.3;

bool exposed(const QWidget* w) { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

// A visible, exposed top-level window of this title.
bool shown(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == title && exposed(w)) return true;
  return false;
}

[[noreturn]] void tellAndEnd() {
  std::printf("%lld\n", static_cast<long long>(Clock::now().time_since_epoch().count()));
  std::fflush(stdout);
  std::_Exit(0);
}

// Looks every millisecond for what `up` waits for.
void endWhenUp(bool (*up)()) {
  auto* timer = new QTimer(QApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [up] {
    if (up()) tellAndEnd();
  });
  timer->start(1);
}

bool programUp() { return shown(QStringLiteral("Veldrift")) && shown(QStringLiteral("Welcome to Veldrift")); }

int program(int argc, char** argv) {
  endWhenUp(programUp);
  return veldrift_main(argc, argv);
}

int bareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.showMaximized();
  endWhenUp([] { return shown(QStringLiteral("Bare")); });
  return app.exec();
}

// Starts this benchmark as a child playing `part`; the seconds until its windows were up, or -1.
double startOnce(const std::string& self, const std::string& part, const std::string& out) {
  const long long started = Clock::now().time_since_epoch().count();
  bench::Measure m = bench::run({self, part}, out);
  std::ifstream in(out);
  long long up = 0;
  if (m.status != 0 || !(in >> up)) return -1;
  return std::chrono::duration<double>(Clock::duration(up - started)).count();
}

// A start that finds no display (the child says why on standard error) is
// tried again, twice at most, and counted.
int retries = 0;

double timeToWindow(const std::string& self, const std::string& part, const std::string& out) {
  double seconds = startOnce(self, part, out);
  for (int again = 0; seconds < 0 && again < 2; ++again, ++retries) seconds = startOnce(self, part, out);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--ours") == 0) {
    char* programArgv[] = {argv[0], nullptr};
    return pm::qt::runOnDesktop(1, programArgv, program);
  }
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
    int qtArgc = 1;
    return bareWindow(qtArgc, argv);
  }
  if (!pm::qt::displayAvailable()) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 2;
  }
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "veldrift-bench-start";
  std::filesystem::create_directories(folder);
  const std::string profile = (folder / "profile.ini").string(), out = (folder / "out.txt").string();
  setenv("VELDRIFT_PROFILE", profile.c_str(), 1);
  const std::string self = std::filesystem::absolute(argv[0]).string();
  // Connected throughout, so that the display does not start afresh each time
  // a run's process, its last client, leaves: a run would wait for that.
  xcb_connection_t* keepDisplay = xcb_connect(nullptr, nullptr);

  // One pair first, not counted: both start from the same warm file cache.
  timeToWindow(self, "--ours", out);
  timeToWindow(self, "--bare", out);
  std::vector<double> ours, bare;
  for (int i = 0; i < runs; ++i) {
    const double a = timeToWindow(self, "--ours", out);
    const double b = timeToWindow(self, "--bare", out);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "run %d did not show its windows (ours %.3f, bare %.3f)\n", i + 1, a, b);
      xcb_disconnect(keepDisplay);
      return 2;
    }
    ours.push_back(a);
    bare.push_back(b);
  }
  xcb_disconnect(keepDisplay);
  std::filesystem::remove_all(folder);
  const double our_median = bench::median(ours), bare_median = bench::median(bare);
  std::printf("start to a usable window with its welcome box (median of %d): %.3f s (goal under %.1f s: %s); "
              "a bare Qt Widgets window: %.3f s; ratio %.2f; starts tried again: %d\n",
              runs, our_median, kGoalSeconds, our_median < kGoalSeconds ? "met" : "missed", bare_median,
              our_median / bare_median, retries);
  return 0;
}
