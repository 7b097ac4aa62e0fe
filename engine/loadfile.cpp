// PROVISIONAL: the image variables only, so that the hex and checksum modules
// link before the file-loading module lands. That module's own file replaces
// this one whole.
#include "engine/loadfile.h"

char* oldstart = nullptr;
std::uint64_t oldlength = 0;
char* olddata = nullptr;
char* newstart = nullptr;
std::uint64_t newlength = 0;
char* newdata = nullptr;
