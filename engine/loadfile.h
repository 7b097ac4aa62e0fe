// File loading: both named files read whole into images, each followed by one
// line feed, and the variables through which the comparisons reach them.
#pragma once

#include "pm/pm.h"

#include <cstdint>

extern char* oldstart;
extern std::uint64_t oldlength;
extern char* olddata;
extern char* newstart;
extern std::uint64_t newlength;
extern char* newdata;

// 0 when both images are ready; -1 when a file could not be loaded (already
// reported to the main window by UM_OLDFILE_ERROR or UM_NEWFILE_ERROR).
SHORT loadfile();

// Releases both images (if any) and clears their variables.
void release_images();
