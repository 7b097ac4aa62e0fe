// Text comparisons in the program's own window on the desktop: the time from
// Compare until the last report is in the view, and the longest pause of the
// event loop meanwhile (and, for long lines, while the view is scrolled to
// their ends and back), against the whole batch run of the same pair (its
// median of RUNS). Two pairs:
//   realistic: two CR LF files of 1.5 million lines, about 73 MB each (see
//     bench_text_vs_diff);
//   long lines: two files of one line of 10 MB each, which differ.
//
//   xvfb-run -a bench_qt_text_report [RUNS [LINES]]
//   xvfb-run -a bench_qt_text_report long [RUNS [MEGABYTES]]
//
// A timer ticks every 2 ms inside the program's event loop; the longest gap
// between two ticks from Compare to the end is the longest pause. The timer
// also plays the user: it answers the welcome box, chooses Compare, and once
// the view shows every report chooses Exit.
#include "pm/controls.h"
#include "pm/menu.h"
#include "pm/qt/desktop.h"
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


void write_long_lines(const std::string& old_path, const std::string& new_path, std::uint64_t megabytes) {
  std::string line(megabytes << 20, 'x');
  std::ofstream(old_path, std::ios::binary) << line << "\n";
  line[line.size() / 2] = 'y';
  std::ofstream(new_path, std::ios::binary) << line << "\n";
}

struct Watch {
  enum class Stage { welcome, compare, running, scrolling, leaving } stage = Stage::welcome;
  int scrolls = 0;
  Clock::time_point started, last_tick, ended;
  double longest_pause = 0;
  size_t reports = 0;
};
Watch watch;

// The list view on the screen: the table with the most rows.
QTableView* list_view() {
  QTableView* most = nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* table = qobject_cast<QTableView*>(widget); table && table->model() && table->isVisible())
      if (!most || table->model()->rowCount() > most->model()->rowCount()) most = table;
  return most;
}

int rows_in_view() {
  QTableView* view = list_view();
  return view ? view->model()->rowCount() : 0;
}

void tick() {
  const auto now = Clock::now();
  if (watch.stage == Watch::Stage::running || watch.stage == Watch::Stage::scrolling)
    watch.longest_pause = std::max(watch.longest_pause, std::chrono::duration<double>(now - watch.last_tick).count());
  watch.last_tick = now;
  if (HWND welcome = running::open_dialog(200)) {
    WinPostMsg(welcome, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return;
  }
  const MainWindow& main = running::window();
  HWND menu = WinWindowFromID(main.hwndmain, FID_MENU);
  switch (watch.stage) {
    case Watch::Stage::welcome:
      watch.stage = Watch::Stage::compare;
      break;
    case Watch::Stage::compare:
      watch.stage = Watch::Stage::running;
      watch.started = watch.last_tick = Clock::now();
      pm::chooseMenuItem(menu, IDM_COMPARE);
      break;
    case Watch::Stage::running:
      if (running::program() && running_worker(running::program()->results) == 0 &&
          WinIsWindowEnabled(main.hwnd_oldef) && rows_in_view() >= 1 &&
          static_cast<size_t>(rows_in_view()) == running::program()->results.text.size()) {
        watch.ended = Clock::now();
        watch.reports = running::program()->results.text.size();
        watch.stage = Watch::Stage::scrolling;
      }
      break;
    case Watch::Stage::scrolling:
      // To the ends of the rows and back, down and up: every part is painted.
      if (QTableView* view = list_view(); view && watch.scrolls < 4) {
        QScrollBar* bar = watch.scrolls % 2 ? view->verticalScrollBar() : view->horizontalScrollBar();
        bar->setValue(watch.scrolls < 2 ? bar->maximum() : bar->minimum());
        ++watch.scrolls;
        break;
      }
      watch.stage = Watch::Stage::leaving;
      pm::chooseMenuItem(menu, IDM_EXIT);
      break;
    case Watch::Stage::leaving:
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool long_lines = argc > 1 && std::string(argv[1]) == "long";
  if (long_lines) --argc, ++argv;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path folder = "/tmp/veldrift-bench-qt";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  if (long_lines)
    write_long_lines(old_path, new_path, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10);
  else
    bench::write_realistic(old_path, new_path, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000);
  const std::string profile = (folder / "profile.ini").string();
  setenv("VELDRIFT_PROFILE", profile.c_str(), 1);

  std::vector<double> batch;
  for (int i = 0; i < runs; ++i)
    batch.push_back(bench::run({bench::program(argv[0]), "--batch", old_path, new_path}).seconds);

  if (!bench::run_window<tick>(argv[0], old_path, new_path) || watch.stage != Watch::Stage::leaving) {
    std::fprintf(stderr, "the window run did not end as expected\n");
    return 2;
  }
  const double window = std::chrono::duration<double>(watch.ended - watch.started).count();
  const double batch_median = bench::median(batch);
  std::printf("%s, %zu reports: in the window %.3f s until the last report is in the view, "
              "longest event-loop pause %.1f ms (showing, then scrolling); "
              "batch (median of %d) %.3f s; ratio window/batch %.2f\n",
              long_lines ? "long lines" : "realistic pair", watch.reports, window, watch.longest_pause * 1000, runs,
              batch_median, window / batch_median);
  std::filesystem::remove_all(folder);
  return 0;
}
