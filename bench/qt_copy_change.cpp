// Taking a change across on the realistic pair (two CR LF files of 1.5
// million lines, about 73 MB each; see bench_text_vs_diff) in the program's
// window with Side by Side on, beside the batch run of the pair and GNU diff
// on it, runs alternating, medians of RUNS. Two times from Edit > Copy to
// Right on the first change:
//   - until the panes show the edited files: every row of the copy shown is
//     in the panes, the copied change's rows matched;
//   - until the comparison of the edited files has ended and the panes hold
//     its rows, which then take the place of the copy shown.
// It also tells whether that comparison found as many rows and changes as
// the copy had shown.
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
  enum class Stage { welcome, side_by_side, compare, comparing, copying, recomparing, undoing, leaving } stage =
      Stage::welcome;
  Clock::time_point started;
  size_t copied_row = 0;
  double shown = 0, compared = 0;
  size_t shown_rows = 0, shown_changes = 0, rows = 0, changes = 0;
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
      watch.copied_row = program->results.alignment.next_change(SIZE_MAX);
      WinSendMsg(main.hwnd_sbs, LM_SELECTITEM, static_cast<MPARAM>(ROW_NONE), FALSE);
      WinSendMsg(main.hwnd_sbs, LM_SELECTITEM, static_cast<MPARAM>(watch.copied_row), TRUE);
      watch.started = Clock::now();
      pm::chooseMenuItem(menu, IDM_COPY_TO_RIGHT);
      watch.stage = Watch::Stage::copying;
      [[fallthrough]];
    case Watch::Stage::copying: {
      const engine::Alignment& alignment = program->results.alignment;
      if (!program->edits.unsaved(true) || alignment.rows() == 0 ||
          static_cast<size_t>(rows_in_panes()) != alignment.rows() ||
          alignment.row(watch.copied_row).new_side.kind != engine::SideKind::equal)
        break;
      watch.shown = since(watch.started);
      watch.shown_rows = alignment.rows();
      watch.shown_changes = alignment.change_count();
      watch.stage = Watch::Stage::recomparing;
      [[fallthrough]];
    }
    case Watch::Stage::recomparing:
      if (!panes_current(*program)) break;
      watch.compared = since(watch.started);
      watch.rows = program->results.alignment.rows();
      watch.changes = program->results.alignment.change_count();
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
  std::printf("%.6f %.6f %zu %zu %zu %zu\n", watch.shown, watch.compared, watch.shown_rows, watch.shown_changes,
              watch.rows, watch.changes);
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
  std::vector<double> shown, compared, batch, diff;
  size_t shown_rows = 0, shown_changes = 0, rows = 0, changes = 0;
  bool same_counts = true;
  for (int i = 0; i < runs; ++i) {
    batch.push_back(bench::run({bench::program(argv[0]), "--batch", old_path, new_path}).seconds);
    diff.push_back(bench::run({"diff", old_path, new_path}).seconds);
    bench::run({self, "--window", old_path, new_path}, figures_path);
    std::ifstream in(figures_path);
    double shown_after = 0, compared_after = 0;
    if (!(in >> shown_after >> compared_after >> shown_rows >> shown_changes >> rows >> changes)) {
      std::fprintf(stderr, "window run %d gave no figures\n", i + 1);
      return 2;
    }
    same_counts = same_counts && shown_rows == rows && shown_changes == changes;
    shown.push_back(shown_after);
    compared.push_back(compared_after);
    std::printf("  run %d: copy to the panes' new state %.3f s, to the edited files compared %.3f s; batch %.3f s; "
                "diff %.3f s\n",
                i + 1, shown_after, compared_after, batch.back(), diff.back());
  }
  const double shown_median = bench::median(shown), compared_median = bench::median(compared);
  const double batch_median = bench::median(batch);
  std::printf("realistic pair, Copy to Right on the first change (medians of %d): panes show the new state after "
              "%.3f s; batch %.3f s, ratio %.2f (goal 1.0); the edited files compared after %.3f s, ratio %.2f; "
              "diff %.3f s\n",
              runs, shown_median, batch_median, shown_median / batch_median, compared_median,
              compared_median / batch_median, bench::median(diff));
  std::printf("the copy showed %zu rows and %zu changes; the comparison of the edited files %zu rows and %zu changes%s\n",
              shown_rows, shown_changes, rows, changes, same_counts ? "" : " (the counts differed in some run)");
  std::filesystem::remove_all(folder);
  return 0;
}
