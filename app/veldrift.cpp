#include "shell/main.h"

int main(int argc, char** argv) { return veldrift_main(argc, argv); }
