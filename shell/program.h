// The program's state: the records that main (or batch mode) owns for one run
// of the program, and that the window procedure reaches through its window data.
#pragma once

#include "shell/mainwindow.h"
#include "shell/settings.h"

struct Program {
  Settings settings;
  FileNames names;
  MainWindow window;
};
