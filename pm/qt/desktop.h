// Running a program on the desktop with the Qt driver.
#pragma once

namespace pm::qt {

// Whether a display can be had; Qt would abort the process without one.
bool displayAvailable();

// Runs program(argc, argv) with a QApplication and the Qt driver installed and
// returns its status. The program gets every argument as given: none is taken
// as an option of Qt's. Without a display it says so in one line on standard
// error and returns 2. SIGTERM, SIGINT and SIGHUP ask the program to quit
// (WM_QUIT) while it runs, instead of ending the process where it stands.
int runOnDesktop(int argc, char** argv, int (*program)(int, char**));

}  // namespace pm::qt
