// Batch mode: the program run for scripts and machines without a screen. It
// compares on the run floor, writes the result to standard output (or prints
// it), and exits like diff and cmp: 0 no difference, 1 different, 2 trouble.
#pragma once

#include <cstdio>

// argv[0] is the program; the rest are the options and names after "--batch".
int batch_main(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);

// The usage text of the program's command line.
const char* usage_text();

// Whether `arg` is one of batch mode's options (for the entry, which refuses
// them without --batch).
bool is_batch_option(const char* arg);
