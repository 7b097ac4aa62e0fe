// The hex result view: the container's details view with its five columns over
// the hex results, and Refresh for the Hex type.
#pragma once

#include "pm/container.h"
#include "pm/pm.h"

struct MainWindow;
struct Results;

// The view's settings, font and columns; called once, right after the main
// window has created its hwnd_container.
void define_container(MainWindow& window);

// Refresh with the Hex type: empties the view and the hex results. Not
// during a run.
void reset_hex(const MainWindow& window, Results& results);
