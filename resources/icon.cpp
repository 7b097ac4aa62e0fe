// Icon 300: the window icon, two overlapping pages with changed lines marked,
// as an XPM image (32 by 32).
#include "resources/resources.h"

namespace resources {
namespace {

// The first string gives width, height, number of colours and characters per pixel. Seven colour
// lines follow, then 32 rows of 32 characters, 40 strings in all. A new colour needs its own line
// and a higher count in the first string, or its line would be read as a row of pixels. The dot is
// transparent, so the window's background shows around the pages.
const char* const veldrift_icon[] = {
    "32 32 7 1",
    ". c None",
    "k c #2F3E4E",
    "b c #BCD4EE",
    "w c #FFFFFF",
    "r c #C8453A",
    "g c #2F8F5B",
    "l c #8A9BAD",
    "................................",
    "..kkkkkkkkkkkkkkkkkkk...........",
    "..kbbbbbbbbbbbbbbbbbk...........",
    "..kbbbbbbbbbbbbbbbbbk...........",
    "..kbbbbbbbbbbbbbbbbbk...........",
    "..kbbllllllllllllbbbk...........",
    "..kbbbbbbbbbbbbbbbbbk...........",
    "..kbbbbbbbbkkkkkkkkkkkkk........",
    "..kbblllllbkwwwwwwwwwwwwk.......",
    "..kbbbbbbbbkwwwwwwwwwwwwwk......",
    "..kbbbbbbbbkwwwwwwwwwwwwwwk.....",
    "..kbblllllbkwwwwwwwwwwwwwwwk....",
    "..kbbbbbbbbkwwllllllllwwwwwwk...",
    "..kbbbbbbbbkwwwwwwwwwwwwwwwwwk..",
    "..kbblllllbkwwwwwwwwwwwwwwwwwk..",
    "..kbbbbbbbbkwwrrrrrrrrrrrrwwwk..",
    "..kbbbbbbbbkwwwwwwwwwwwwwwwwwk..",
    "..kbblllllbkwwwwwwwwwwwwwwwwwk..",
    "..kbbbbbbbbkwwlllllllllllwwwwk..",
    "..kbbbbbbbbkwwwwwwwwwwwwwwwwwk..",
    "..kbblllllbkwwwwwwwwwwwwwwwwwk..",
    "..kbbbbbbbbkwwggggggggggggwwwk..",
    "..kbbbbbbbbkwwwwwwwwwwwwwwwwwk..",
    "..kbbbbbbbbkwwwwwwwwwwwwwwwwwk..",
    "..kkkkkkkkkkwwlllllllllwwwwwwk..",
    "...........kwwwwwwwwwwwwwwwwwk..",
    "...........kwwwwwwwwwwwwwwwwwk..",
    "...........kwwllllllllllllwwwk..",
    "...........kwwwwwwwwwwwwwwwwwk..",
    "...........kwwwwwwwwwwwwwwwwwk..",
    "...........kkkkkkkkkkkkkkkkkkk..",
    "................................"
};

}  // namespace

// The array has static storage, so its strings stay valid for the whole run. Menu 300 and
// accelerator table 300 use the same number in maps of their own.
void add_icons(pm::ResourceTable& table) { table.icons[300] = veldrift_icon; }

}  // namespace resources
