// The records of the program that runs now, found through its main window in
// the window model: for tests that look into a running program.
#pragma once

#include "pm/model.h"
#include "shell/main.h"

namespace running {

// The client of the program's main window; 0 when no program runs.
inline HWND main_client() {
  for (HWND hwnd : pm::allWindows())
    if (pm::Window* w = pm::window(hwnd); w && w->cls == szClassName) return hwnd;
  return 0;
}

// Null when no program runs.
inline Program* program() { return program_of(main_client()); }

// The open modal dialog of this id, if any.
inline HWND open_dialog(ULONG id) {
  for (HWND hwnd : pm::allWindows()) {
    pm::Window* w = pm::window(hwnd);
    if (w && w->isDialog && !w->dismissed && w->id == id) return hwnd;
  }
  return 0;
}

// The main window's record; one of no windows when no program runs.
inline const MainWindow& window() {
  static const MainWindow none;
  Program* p = program();
  return p ? p->window : none;
}

}  // namespace running
