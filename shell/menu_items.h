// The menu's items: their ids, and their check marks and states set from what
// the program holds.
#pragma once

#include "pm/pm.h"

struct MainWindow;

// Menu item ids.
constexpr USHORT IDM_FILE = 301;
constexpr USHORT IDM_OLD = 302;
constexpr USHORT IDM_NEW = 303;
constexpr USHORT IDM_REFRESH = 304;
constexpr USHORT IDM_PRINT = 305;
constexpr USHORT IDM_EXIT = 306;
constexpr USHORT IDM_COMPARE = 307;
constexpr USHORT IDM_HEX_SHOWALL = 308;
constexpr USHORT IDM_FONTS = 309;
constexpr USHORT IDM_STOP = 310;
constexpr USHORT IDM_REGULAR = 311;
constexpr USHORT IDM_SLOW = 312;
constexpr USHORT IDM_ASCII_SHOWALL = 313;
constexpr USHORT IDM_SAVE_DIFFERENCES = 330;
constexpr USHORT IDM_HELP = 320;
constexpr USHORT IDM_HELP_FOR_HELP = 321;
constexpr USHORT IDM_EXT_HELP = 322;
constexpr USHORT IDM_KEYS_HELP = 323;
constexpr USHORT IDM_HELP_INDEX = 324;
constexpr USHORT IDM_ABOUT = 325;
constexpr USHORT IDM_TYPE = 400;
constexpr USHORT IDM_ASCII = 401;
constexpr USHORT IDM_HEX = 403;
constexpr USHORT IDM_CHECKSUM = 404;
constexpr USHORT IDM_OPTIONS = 410;
constexpr USHORT IDM_IGNORE_LEADING = 411;
constexpr USHORT IDM_IGNORE_TRAILING = 412;
constexpr USHORT IDM_TABS = 413;
constexpr USHORT IDM_IGNORE_BLANKLINES = 414;
constexpr USHORT IDM_HEX_REFRESH = 415;
constexpr USHORT IDM_FEWEST_CHANGES = 416;
constexpr USHORT IDM_COMPARE_AT_START = 417;
constexpr USHORT IDM_ALIGN_HEX = 418;
constexpr USHORT IDM_VIEW = 420;
constexpr USHORT IDM_NEXT_DIFFERENCE = 421;
constexpr USHORT IDM_PREVIOUS_DIFFERENCE = 422;
constexpr USHORT IDM_GOTO_OFFSET = 423;
constexpr USHORT IDM_FIND = 424;
constexpr USHORT IDM_FIND_AGAIN = 425;
constexpr USHORT IDM_COPY = 426;
constexpr USHORT IDM_SIDE_BY_SIDE = 427;
constexpr USHORT IDM_COPY_AS_PATCH = 428;

// The check mark of item id on when flag is nonzero, else off.
void mark_item(const MainWindow& window, USHORT id, ULONG flag);
// Item id disabled (TRUE) or enabled (FALSE).
void disable_item(const MainWindow& window, USHORT id, BOOL disable);
// Whether a menu item is disabled now.
bool item_disabled(const MainWindow& window, USHORT id);
