// The View menu: moving between differences, going to an offset, finding
// text and copying rows, over the results the active view shows, by the
// queries of the run floor (run/queries.h).
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "pm/pm.h"
#include "run/queries.h"
#include "shell/viewstate.h"

#include <cstdint>
#include <string>

struct Program;

constexpr ULONG IDD_GOTO_OFFSET = 1200;
constexpr ULONG IDC_OFFSET_ENTRY = 1201;
constexpr ULONG IDC_OFFSET_LABEL = 1202;
constexpr ULONG IDC_OFFSET_OKAY = 1203;
constexpr ULONG IDC_OFFSET_NEW_FILE = 1205;
constexpr ULONG IDD_FIND = 1300;
constexpr ULONG IDC_FIND_ENTRY = 1301;
constexpr ULONG IDC_FIND_OKAY = 1303;

// Longest text the Find and Go to Offset fields take.
constexpr USHORT kFindTextLimit = 256;
constexpr USHORT kOffsetTextLimit = 18;  // "0x" and 16 digits
// A copy larger than this is refused: the clipboard holds one text in memory.
constexpr size_t kMostCopiedBytes = size_t{256} << 20;

// The View menu's queries over the results, as this program names them.
using ::run::find_aligned_row;
using ::run::find_hex_row;
using ::run::find_pair_row;
using ::run::find_text_row;
using ::run::hex_row_at_offset;
using ::run::next_hex_difference;
using ::run::parse_offset;
using ::run::previous_hex_difference;
static_assert(::run::kNoRow == ROW_NONE);

// The texts of the rows selected in a result view (the hex container when
// hex, else the text list box), as shown, one per line; false when they
// would take more than kMostCopiedBytes.
bool selected_rows_text(HWND view, bool hex, const engine::TextResults& text, const engine::HexResults& hex_results,
                        std::string& out);

// The side-by-side rows selected in the panes, one per line: the old line's
// number, a space, its text, a tab, then the same of the new line (a band
// side gives nothing); false when they would take more than kMostCopiedBytes.
bool selected_pair_rows_text(HWND view, const engine::Alignment& alignment, std::string& out);

// The View menu's commands (421 to 426).
MRESULT view_command(Program& program, HWND hwnd, USHORT id);

MRESULT dlgproc_goto_offset(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT dlgproc_find(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
