// The standard dialogs of the main window: the file dialogs behind File >
// Old... and File > New..., which fill the name fields, and the font dialog
// behind Options > Fonts..., which sets the font of the current result view.
#pragma once

#include "pm/gpi.h"
#include "pm/stddlg.h"

struct MainWindow;
struct Program;
struct Settings;

inline constexpr PCSZ pszOldFileTitle = "Specify Old File";
inline constexpr PCSZ pszNewFileTitle = "Specify New File";

// Commands 302 (old file) and 303 (new file): the file dialog; an accepted
// name goes into the matching entry field and name buffer. Answers 0.
MRESULT file_dialog(Program& program, USHORT command);
// Command 309: the font dialog; an accepted font becomes the font of the hex
// result container for the hex type, else of the text result list box.
void font_dialog(MainWindow& window, const Settings& settings);

