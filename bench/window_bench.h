// The window benchmarks' common part: the program on the desktop over a pair,
// with the bench's own hand called every 2 ms inside the program's event loop.
#pragma once

#include "pm/pm.h"
#include "pm/qt/desktop.h"
#include "pm/qt/sidebyside.h"
#include "shell/main.h"

#include <QApplication>
#include <QObject>
#include <QTableView>
#include <QTimer>

#include <string>

namespace bench {

// The program's entry with Tick running. The timing starts from the bench's
// own Compare: none at start.
template <void (*Tick)()>
int program_ticking(int argc, char** argv) {
  const BYTE off[4] = {};
  PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "COMPARE_AT_START", off, sizeof off);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, Tick);
  timer.start(2);
  return veldrift_main(argc, argv);
}

// Runs the program over the pair on the desktop with Tick; false when it did
// not end normally.
template <void (*Tick)()>
bool run_window(const char* argv0, const std::string& old_path, const std::string& new_path) {
  std::string program_name = argv0;
  char* program_argv[] = {program_name.data(), const_cast<char*>(old_path.c_str()),
                          const_cast<char*>(new_path.c_str()), nullptr};
  return pm::qt::runOnDesktop(3, program_argv, program_ticking<Tick>) == 0;
}

// The side-by-side panes while they are shown, known by their model: the hex
// table beside them may have as many columns.
inline QTableView* side_by_side_panes() {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* table = qobject_cast<QTableView*>(widget);
        table && table->isVisible() && dynamic_cast<pm::qt::SideBySideModel*>(table->model()))
      return table;
  return nullptr;
}

}  // namespace bench
