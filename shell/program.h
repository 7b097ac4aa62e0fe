// The program's state: the records that main owns for one run
// of the program, and that the window procedure reaches through its window data.
#pragma once

#include "shell/edits.h"
#include "shell/mainwindow_state.h"
#include "shell/results.h"
#include "shell/rowsources.h"
#include "shell/settings.h"
#include "shell/statusbar_state.h"
#include "shell/viewstate.h"

struct Program {
  Settings settings;
  FileNames names;
  MainWindow window;
  Results results;
  StatusBar status;
  // What the result views show, read from the results.
  TextRowSource text_rows{results.text, settings.tab_cnt};
  HexRowSource hex_rows{results.hex};
  AlignedRowSource aligned_rows{results.aligned};
  SideBySideSource pair_rows{results.alignment, settings.tab_cnt};
  // What the View menu's dialogs remember.
  ViewState view;
  // The changes taken across between the files, until saved or discarded.
  Edits edits;
};
