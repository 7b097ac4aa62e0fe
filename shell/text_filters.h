// Options > Ascii Options beyond spaces: ignore all white space, changes in
// its amount, case, line ends, and changes whose lines all match one of a
// short list of patterns (the Ignore Matching Lines dialog, 1400). Kept under
// their own profile key beside the 40-byte record, which stays as it is.
#pragma once

#include "pm/pm.h"

#include <array>
#include <string>

struct MainWindow;
namespace engine {
struct TextOptions;
}

constexpr USHORT IDM_IGNORE_ALL_SPACE = 441;
constexpr USHORT IDM_IGNORE_SPACE_CHANGE = 442;
constexpr USHORT IDM_IGNORE_CASE = 443;
constexpr USHORT IDM_IGNORE_LINE_ENDS = 444;
constexpr USHORT IDM_IGNORE_MATCHING = 445;

constexpr ULONG IDD_IGNORE_MATCHING = 1400;
constexpr ULONG IDC_PATTERN_FIRST = 1401;  // the entry fields, one a pattern: 1401 .. 1404
constexpr ULONG IDC_PATTERN_OKAY = 1406;
constexpr ULONG IDC_PATTERN_CANCEL = 1407;

// The patterns the window keeps, and the bytes each may hold.
constexpr size_t kPatternSlots = 4;
constexpr USHORT kPatternLimit = 200;

struct TextFilters {
  ULONG ignore_all_space = 0;
  ULONG ignore_space_change = 0;
  ULONG ignore_case = 0;
  ULONG ignore_line_ends = 0;
  std::array<std::string, kPatternSlots> patterns;  // empty: a slot not used
};

// The filters as the text comparison takes them.
void apply_text_filters(const TextFilters& filters, engine::TextOptions& options);

// The profile entry: the four flags, a byte each, then the patterns, each
// ended by a line feed. Reading takes what is sound: a flag not 0 is 1, a
// pattern is cut at its limit, slots beyond the last are left empty.
std::string text_filters_entry(const TextFilters& filters);
TextFilters text_filters_of_entry(const char* bytes, size_t size);
// The most bytes an entry holds.
constexpr size_t kTextFiltersEntryMax = 4 + kPatternSlots * (kPatternLimit + 1);

// The check marks of the four items, from the filters.
void mark_text_filters(const MainWindow& window, const TextFilters& filters);
// The menu command of one of the items; false for any other command.
bool text_filter_command(const MainWindow& window, USHORT id, TextFilters& filters);

// The Ignore Matching Lines dialog: the TextFilters come as its creation
// data; Okay keeps the patterns typed once each one is a sound regular
// expression, and tells of one that is not, the dialog staying open.
MRESULT dlgproc_ignore_matching(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
