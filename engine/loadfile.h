// File loading: both named files read whole into images, each followed by one
// line feed, and the variables through which the comparisons reach them.
#pragma once

#include "pm/pm.h"

#include <cstdint>

// An image of a file of length L holds the file's bytes 0 .. L-1 as stored and
// one line feed at byte L. One NUL byte lies behind the image (byte L+1), not
// part of it: it bounds every text that is read as a C string, so none runs
// past the image.
extern char* oldstart;
extern std::uint64_t oldlength;
extern char* olddata;
extern char* newstart;
extern std::uint64_t newlength;
extern char* newdata;

// 0 when both images are ready; -1 when a file could not be loaded (already
// reported to the main window by UM_OLDFILE_ERROR or UM_NEWFILE_ERROR).
// Upper-cases both name buffers in place but opens each file by the name as it
// stood before. Images left by the last load are released first.
SHORT loadfile();

// Releases both images (if any) and clears their variables.
void release_images();

// The system's reason why the last loadfile could not open or hold a file
// ("No such file or directory", "Cannot allocate memory", ...); empty after a
// load that succeeded.
const char* loadfile_error_reason();
