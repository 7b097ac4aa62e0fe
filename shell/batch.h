// Batch mode: the program run for scripts and machines without a screen, on the
// headless driver. It compares, reports to standard output (or prints), and
// exits like diff and cmp: 0 no difference, 1 different, 2 trouble.
#pragma once

#include <cstdio>

// argv[0] is the program; the rest are the options and names after "--batch".
int batch_main(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

// The usage text of the program's command line.
const char* usage_text();
