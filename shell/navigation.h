// The View menu: moving between differences, going to an offset, finding
// text and copying rows, over the results the active view shows. Rows are
// read from the result store in blocks and never formatted to find a
// difference, so a million rows take a moment, also while a run goes on.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "pm/pm.h"

#include <cstdint>
#include <string>

struct Program;

constexpr ULONG IDD_GOTO_OFFSET = 1200;
constexpr ULONG IDC_OFFSET_ENTRY = 1201;
constexpr ULONG IDC_OFFSET_OKAY = 1203;
constexpr ULONG IDD_FIND = 1300;
constexpr ULONG IDC_FIND_ENTRY = 1301;
constexpr ULONG IDC_FIND_OKAY = 1303;

// Longest text the Find and Go to Offset fields take.
constexpr USHORT kFindTextLimit = 256;
constexpr USHORT kOffsetTextLimit = 18;  // "0x" and 16 digits
// A copy larger than this is refused: the clipboard holds one text in memory.
constexpr size_t kMostCopiedBytes = size_t{256} << 20;

// What the View dialogs remember between showings.
struct ViewState {
  std::string find_text;
  std::string offset_text;
  std::uint64_t offset = 0;
};

// The first row of the next difference after row `after` (ROW_NONE: from the
// start), or of the last difference before row `before`; ROW_NONE when there
// is none among the first `rows` rows. A text difference is a run of deleted
// and inserted reports whose lines follow on from each other; a hex
// difference a run of differing rows at consecutive offsets.
size_t next_text_difference(const engine::TextResults& results, size_t after, size_t rows);
size_t previous_text_difference(const engine::TextResults& results, size_t before, size_t rows);
size_t next_hex_difference(const engine::HexResults& results, size_t after, size_t rows);
size_t previous_hex_difference(const engine::HexResults& results, size_t before, size_t rows);

// The row containing offset, or else the one nearest after it; ROW_NONE if none.
size_t hex_row_at_offset(const engine::HexResults& results, std::uint64_t offset, size_t rows);

// The first row after `after` whose shown text contains `text`, in any case
// of its letters, going on from the first row past the last; ROW_NONE if no row has it.
size_t find_text_row(const engine::TextResults& results, const std::string& text, size_t after, size_t rows);
size_t find_hex_row(const engine::HexResults& results, const std::string& text, size_t after, size_t rows);
// The same over the side-by-side rows: the first whose old or new line holds the text.
size_t find_pair_row(const engine::Alignment& alignment, const std::string& text, size_t after, size_t rows);

// A hex row on one line, as copied and searched: the offset, each file's
// bytes as pairs of digits and its characters, separated by tabs.
void append_hex_row_line(std::string& out, const engine::HexRow& row);

// The texts of the rows selected in a result view (the hex container when
// hex, else the text list box), as shown, one per line; false when they
// would take more than kMostCopiedBytes.
bool selected_rows_text(HWND view, bool hex, const engine::TextResults& text, const engine::HexResults& hex_results,
                        std::string& out);

// The side-by-side rows selected in the panes, one per line: the old line's
// number, a space, its text, a tab, then the same of the new line (a band
// side gives nothing); false when they would take more than kMostCopiedBytes.
bool selected_pair_rows_text(HWND view, const engine::Alignment& alignment, std::string& out);

// The hex digits of an offset, with an optional "0x" and spaces around; false
// for anything else or more than 16 digits.
bool parse_offset(const std::string& typed, std::uint64_t& offset);

// The View menu's commands (421 to 426).
MRESULT view_command(Program& program, HWND hwnd, USHORT id);

MRESULT dlgproc_goto_offset(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT dlgproc_find(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
