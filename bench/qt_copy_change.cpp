// Taking a change across on the realistic pair (two CR LF files of 1.5
// million lines, about 73 MB each; see bench_text_vs_diff) in the program's
// window with Side by Side on: the time from Edit > Copy to Right on the
// first change until the panes show the edited files (the comparison of the
// edited images has ended and every row is in the panes), beside the batch
// run of the pair and GNU diff on it, runs alternating, medians of RUNS.
//
//   xvfb-run -a bench_qt_copy_change [RUNS [LINES]]
//
// Each window run is a process of its own (this program with --window). A
// timer ticks every 2 ms inside its event loop and plays the user: it answers
// the welcome box, turns Side by Side on, chooses Compare, selects the first
// change, chooses Copy to Right, then Undo (so that nothing is left to save)
// and Exit. The files are never written.
#include "pm/controls.h"
#include "pm/menu.h"
#include "pm/qt/desktop.h"
#include "pm/qt/sidebyside.h"
#include "process.h"
#include "window_bench.h"
#include "shell/commands.h"
#include "shell/edits.h"
#include "shell/main.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/runcontrol.h"
#include "tests/running_program.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct Watch {
  enum class Stage { welcome, side_by_side, compare, comparing, copying, undoing, leaving } stage = Stage::welcome;
  Clock::time_point started;
  double copied = 0;
  size_t rows = 0;
};
Watch watch;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int rows_in_panes() {
  QTableView* panes = bench::side_by_side_panes();
  return panes ? panes->model()->rowCount() : 0;
}

// No run goes on, and the panes hold every row of the last one.
bool panes_current(const Program& program) {
  const MainWindow& main = program.window;
  const size_t rows = program.results.alignment.rows();
  return running_worker(program.results) == 0 && WinIsWindowEnabled(main.hwnd_oldef) && rows > 0 &&
         static_cast<size_t>(rows_in_panes()) == rows && !program.edits.keep_place;
}

void tick() {
  if (HWND welcome = running::open_dialog(200)) {
    WinPostMsg(welcome, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return;
  }
  Program* program = running::program();
  if (!program) return;
  const MainWindow& main = running::window();
  HWND menu = WinWindowFromID(main.hwndmain, FID_MENU);
  switch (watch.stage) {
    case Watch::Stage::welcome:
      watch.stage = Watch::Stage::side_by_side;
      break;
    case Watch::Stage::side_by_side:
      if (!program->settings.side_by_side) pm::chooseMenuItem(menu, IDM_SIDE_BY_SIDE);
      watch.stage = Watch::Stage::compare;
      break;
    case Watch::Stage::compare:
      pm::chooseMenuItem(menu, IDM_COMPARE);
      watch.stage = Watch::Stage::comparing;
      break;
    case Watch::Stage::comparing:
      if (!panes_current(*program) || program->results.run.session.request().old_name.empty()) break;
      WinSendMsg(main.hwnd_sbs, LM_SELECTITEM, static_cast<MPARAM>(ROW_NONE), FALSE);
      WinSendMsg(main.hwnd_sbs, LM_SELECTITEM, static_cast<MPARAM>(program->results.alignment.next_change(SIZE_MAX)),
                 TRUE);
      watch.started = Clock::now();
      pm::chooseMenuItem(menu, IDM_COPY_TO_RIGHT);
      watch.stage = Watch::Stage::copying;
      break;
    case Watch::Stage::copying:
      if (!program->edits.unsaved(true) || !panes_current(*program)) break;
      watch.copied = since(watch.started);
      watch.rows = program->results.alignment.rows();
      pm::chooseMenuItem(menu, IDM_UNDO);
      watch.stage = Watch::Stage::undoing;
      break;
    case Watch::Stage::undoing:
      if (program->edits.unsaved(true) || !panes_current(*program)) break;
      pm::chooseMenuItem(menu, IDM_EXIT);
      watch.stage = Watch::Stage::leaving;
      break;
    case Watch::Stage::leaving:
      break;
  }
}

int window_run(char* argv0, const std::string& old_path, const std::string& new_path) {
  if (!bench::run_window<tick>(argv0, old_path, new_path) || watch.stage != Watch::Stage::leaving) {
    std::fprintf(stderr, "the window run did not end as expected\n");
    return 2;
  }
  std::printf("%.6f %zu\n", watch.copied, watch.rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--window") return window_run(argv[0], argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
  const std::filesystem::path folder = "/tmp/veldrift-bench-copy-change";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.txt").string(), new_path = (folder / "new.txt").string();
  bench::write_realistic(old_path, new_path, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'500'000);
  setenv("VELDRIFT_PROFILE", (folder / "profile.ini").string().c_str(), 1);
  const std::string self = std::filesystem::absolute(argv[0]).string();
  const std::string figures_path = (folder / "figures.txt").string();
  std::vector<double> copied, batch, diff;
  size_t rows = 0;
  for (int i = 0; i < runs; ++i) {
    batch.push_back(bench::run({bench::program(argv[0]), "--batch", old_path, new_path}).seconds);
    diff.push_back(bench::run({"diff", old_path, new_path}).seconds);
    bench::run({self, "--window", old_path, new_path}, figures_path);
    std::ifstream in(figures_path);
    double seconds = 0;
    if (!(in >> seconds >> rows)) {
      std::fprintf(stderr, "window run %d gave no figures\n", i + 1);
      return 2;
    }
    copied.push_back(seconds);
    std::printf("  run %d: copy to the panes' new state %.3f s; batch %.3f s; diff %.3f s\n", i + 1, seconds,
                batch.back(), diff.back());
  }
  const double copy_median = bench::median(copied), batch_median = bench::median(batch);
  std::printf("realistic pair, Copy to Right on the first change, %zu rows (medians of %d): panes show the new state "
              "after %.3f s; batch %.3f s, ratio %.2f (goal 1.0); diff %.3f s\n",
              rows, runs, copy_median, batch_median, copy_median / batch_median, runs > 0 ? bench::median(diff) : 0.0);
  std::filesystem::remove_all(folder);
  return 0;
}
