// The realistic pair (two CR LF files of 1.5 million lines, about 73 MB each;
// see bench_text_vs_diff) in the program's window with Side by Side on: the
// time from Compare until both panes hold the first difference, and until
// the run is done and every row is in the panes; the longest pause of the
// event loop while the run goes on and while the panes are scrolled from top
// to bottom; and the window process's peak memory. Against the batch run of
// the same pair (time) and GNU diff (peak memory), runs alternating, medians
// of RUNS; with both matchings, the default and Fewest Changes (the batch
// run then with --minimal).
//
//   xvfb-run -a bench_qt_side_by_side [RUNS [LINES [default|fewest]]]
//
// Each window run is a process of its own (this program with --window), so
// its peak memory is the whole process's. A timer ticks every 2 ms inside its
// event loop; the longest gap between two ticks is the longest pause. The
// timer also plays the user: it answers the welcome box, turns Side by Side
// on, turns Fewest Changes on or off as asked, chooses Compare, scrolls the panes in 200 steps from top to bottom and
// chooses Exit.
#include "pm/controls.h"
#include "pm/menu.h"
#include "pm/qt/desktop.h"
#include "pm/qt/sidebyside.h"
#include "process.h"
#include "window_bench.h"
#include "shell/commands.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/runcontrol.h"
#include "tests/running_program.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScrollSteps = 200;

struct Watch {
  enum class Stage { welcome, side_by_side, matching, compare, running, scrolling, leaving } stage = Stage::welcome;
  bool fewest = false;
  int scrolls = 0;
  Clock::time_point started, last_tick;
  double first_difference = 0, done = 0;
  double pause_running = 0, pause_scrolling = 0;
  size_t rows = 0;
};
Watch watch;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The panes on the screen: the visible table of the side-by-side columns.
QTableView* panes() { return bench::side_by_side_panes(); }

int rows_in_panes() {
  QTableView* view = panes();
  return view ? view->model()->rowCount() : 0;
}

void note_pause(Clock::time_point now) {
  const double pause = std::chrono::duration<double>(now - watch.last_tick).count();
  if (watch.stage == Watch::Stage::running) watch.pause_running = std::max(watch.pause_running, pause);
  if (watch.stage == Watch::Stage::scrolling) watch.pause_scrolling = std::max(watch.pause_scrolling, pause);
}

void watch_run(const MainWindow& main) {
  Program* program = running::program();
  if (!program) return;
  const engine::Alignment& alignment = program->results.alignment;
  const size_t first = alignment.next_change(SIZE_MAX);
  if (watch.first_difference == 0 && first != SIZE_MAX && static_cast<size_t>(rows_in_panes()) > first)
    watch.first_difference = since(watch.started);
  if (running_worker(program->results) == 0 && WinIsWindowEnabled(main.hwnd_oldef) && alignment.rows() > 0 &&
      static_cast<size_t>(rows_in_panes()) == alignment.rows()) {
    watch.done = since(watch.started);
    watch.rows = alignment.rows();
    watch.stage = Watch::Stage::scrolling;
  }
}

void tick() {
  const auto now = Clock::now();
  note_pause(now);
  watch.last_tick = now;
  if (HWND welcome = running::open_dialog(200)) {
    WinPostMsg(welcome, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return;
  }
  const MainWindow& main = running::window();
  HWND menu = WinWindowFromID(main.hwndmain, FID_MENU);
  switch (watch.stage) {
    case Watch::Stage::welcome:
      watch.stage = Watch::Stage::side_by_side;
      break;
    case Watch::Stage::side_by_side:
      if (running::program() && !running::program()->settings.side_by_side)
        pm::chooseMenuItem(menu, IDM_SIDE_BY_SIDE);
      watch.stage = Watch::Stage::matching;
      break;
    case Watch::Stage::matching:
      if (running::program() && running::program()->settings.fewest_changes != watch.fewest)
        pm::chooseMenuItem(menu, IDM_FEWEST_CHANGES);
      watch.stage = Watch::Stage::compare;
      break;
    case Watch::Stage::compare:
      watch.stage = Watch::Stage::running;
      watch.started = watch.last_tick = Clock::now();
      pm::chooseMenuItem(menu, IDM_COMPARE);
      break;
    case Watch::Stage::running:
      watch_run(main);
      break;
    case Watch::Stage::scrolling:
      if (QTableView* view = panes(); view && watch.scrolls < kScrollSteps) {
        QScrollBar* bar = view->verticalScrollBar();
        ++watch.scrolls;
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * watch.scrolls / kScrollSteps));
        break;
      }
      watch.stage = Watch::Stage::leaving;
      pm::chooseMenuItem(menu, IDM_EXIT);
      break;
    case Watch::Stage::leaving:
      break;
  }
}

// One window run over the pair; prints its figures on one line.
int window_run(char* argv0, const std::string& old_path, const std::string& new_path) {
  if (!bench::run_window<tick>(argv0, old_path, new_path) || watch.stage != Watch::Stage::leaving) {
    std::fprintf(stderr, "the window run did not end as expected\n");
    return 2;
  }
  std::printf("%.6f %.6f %.6f %.6f %zu\n", watch.first_difference, watch.done, watch.pause_running,
              watch.pause_scrolling, watch.rows);
  return 0;
}

struct WindowFigures {
  double first = 0, done = 0, pause_running = 0, pause_scrolling = 0, peak_mb = 0;
  size_t rows = 0;
};

bool measure_window(const char* argv0, const std::string& old_path, const std::string& new_path, bool fewest,
                    const std::string& figures_path, WindowFigures& figures) {
  const std::string self = std::filesystem::absolute(argv0).string();
  const bench::Measure m =
      bench::run({self, "--window", old_path, new_path, fewest ? "fewest" : "default"}, figures_path);
  std::ifstream in(figures_path);
  if (!(in >> figures.first >> figures.done >> figures.pause_running >> figures.pause_scrolling >> figures.rows))
    return false;
  figures.peak_mb = m.peak_mb;
  return true;
}

// One matching's runs and medians.
int bench_matching(const char* argv0, int runs, bool fewest, const std::string& old_path, const std::string& new_path,
                   const std::filesystem::path& folder);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--window") {
    watch.fewest = std::string(argv[4]) == "fewest";
    return window_run(argv[0], argv[2], argv[3]);
  }
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const std::filesystem::path folder = "/tmp/veldrift-bench-side-by-side";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  bench::write_realistic(old_path, new_path, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000);
  setenv("VELDRIFT_PROFILE", (folder / "profile.ini").string().c_str(), 1);
  const std::string only = argc > 3 ? argv[3] : "";
  int status = 0;
  for (const bool fewest : {false, true}) {
    if (!only.empty() && only != (fewest ? "fewest" : "default")) continue;
    status = std::max(status, bench_matching(argv[0], runs, fewest, old_path, new_path, folder));
  }
  std::filesystem::remove_all(folder);
  return status;
}

namespace {

int bench_matching(const char* argv0, int runs, bool fewest, const std::string& old_path, const std::string& new_path,
                   const std::filesystem::path& folder) {
  std::vector<double> batch, diff_peak, first, done, pause_running, pause_scrolling, peak;
  size_t rows = 0;
  for (int i = 0; i < runs; ++i) {
    std::vector<std::string> batch_command = {bench::program(argv0), "--batch", old_path, new_path};
    if (fewest) batch_command.insert(batch_command.begin() + 2, "--minimal");
    batch.push_back(bench::run(batch_command).seconds);
    diff_peak.push_back(bench::run({"diff", old_path, new_path}).peak_mb);
    WindowFigures w;
    if (!measure_window(argv0, old_path, new_path, fewest, (folder / "figures.txt").string(), w)) {
      std::fprintf(stderr, "window run %d gave no figures\n", i + 1);
      return 2;
    }
    std::printf("  run %d: window first difference %.3f s, done %.3f s, pauses %.1f / %.1f ms, %.0f MB; "
                "batch %.3f s; diff %.0f MB\n",
                i + 1, w.first, w.done, w.pause_running * 1000, w.pause_scrolling * 1000, w.peak_mb, batch.back(),
                diff_peak.back());
    first.push_back(w.first);
    done.push_back(w.done);
    pause_running.push_back(w.pause_running);
    pause_scrolling.push_back(w.pause_scrolling);
    peak.push_back(w.peak_mb);
    rows = w.rows;
  }
  const double batch_median = bench::median(batch), diff_median = bench::median(diff_peak);
  std::printf("realistic pair side by side, %s, %zu rows (medians of %d): first difference in both panes %.3f s; "
              "run done %.3f s, batch %.3f s, ratio %.2f (goal 1.2); longest event-loop pause %.1f ms while the run "
              "goes on, %.1f ms while scrolling top to bottom (goal 30); peak %.0f MB, diff %.0f MB, "
              "ratio %.2f (goal 1.5)\n",
              fewest ? "Fewest Changes" : "default matching", rows, runs, bench::median(first), bench::median(done), batch_median,
              bench::median(done) / batch_median, bench::median(pause_running) * 1000,
              bench::median(pause_scrolling) * 1000, bench::median(peak), diff_median,
              bench::median(peak) / diff_median);
  std::fflush(stdout);
  return 0;
}

}  // namespace
