#include "pm/qt/desktop.h"
#include "shell/main.h"

int main(int argc, char** argv) { return pm::qt::runOnDesktop(argc, argv, veldrift_main); }
