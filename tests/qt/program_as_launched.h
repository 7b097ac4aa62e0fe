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

}  // namespace desktop
