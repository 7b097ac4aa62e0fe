// The side-by-side view's rows: the alignment of the text results, each side
// of a row formatted only when the control draws or reads it.
#pragma once

#include "engine/sidebyside.h"
#include "pm/pairsource.h"
#include "pm/pm.h"
#include "shell/rowsources.h"

#include <cstdint>
#include <string>

struct Program;
struct Settings;
struct MainWindow;

// Whether the side-by-side panes show the results: chosen, and the type is text.
bool side_by_side_shown(const Settings& settings);
// The result view the settings show: the hex container, the side-by-side
// panes, or the text list box (which the checksum type also leaves).
HWND result_view(const MainWindow& w, const Settings& settings);
// The results handed over since the last call, taken into the alignment and
// shown, when the panes show them (also as they come into view).
void side_by_side_take_results(Program& program);
// The results were emptied: the alignment and the panes, shown or not, let go
// of every row.
void side_by_side_results_emptied(Program& program);
// A copy shown at once gives way to the results (the edited files'
// comparison has ended, or the edits are let go): the panes show them.
void side_by_side_copy_compared(Program& program);
// The rows are drawn anew (the tab width changed).
void side_by_side_redraw(Program& program);
