// The real program as the desktop launches it (runOnDesktop, a QApplication
// of its own), run in a child process of the test binary: it reports what it
// shows and ends.
#pragma once

namespace desktop {

// The option of the test binary that runs the program instead of the tests:
//   veldrift_qt_tests --launch-program veldrift ARGS...
inline constexpr const char* kLaunchProgram = "--launch-program";

// Runs the program on the desktop with argv (argv[0] its name), answers the
// welcome box, prints one line per field (the old file's, the new file's)
// and then "mirrored" or "left to right", and ends the program.
int launchProgramAndReport(int argc, char** argv);

// Runs the program on the desktop with argv, answers the welcome box, chooses
// Type > Hex, prints "ready WINDOW" (its main window's id on the display) and
// runs until something outside ends it; prints "the welcome box came up" if
// the welcome box shows after that. Returns the program's status.
//   veldrift_qt_tests --launch-program-to-be-ended veldrift ARGS...
inline constexpr const char* kLaunchProgramToBeEnded = "--launch-program-to-be-ended";
int launchProgramToBeEnded(int argc, char** argv);

}  // namespace desktop
