// The desktop driver's tests run on a real (virtual) display with one
// QApplication for the whole binary; run with --launch-program the binary
// starts the program the way the desktop does instead (and
// --launch-program-to-be-ended, to be ended from outside).
#include "tests/qt/program_as_launched.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], desktop::kLaunchProgram) == 0)
    return desktop::launchProgramAndReport(argc - 2, argv + 2);
  if (argc >= 3 && std::strcmp(argv[1], desktop::kLaunchProgramToBeEnded) == 0)
    return desktop::launchProgramToBeEnded(argc - 2, argv + 2);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
