// The window program, which the entry starts in its place with the same
// arguments: the program's window on the desktop driver.
#include "pm/qt/desktop.h"
#include "shell/main.h"

int main(int argc, char** argv) { return pm::qt::runOnDesktop(argc, argv, veldrift_main); }
