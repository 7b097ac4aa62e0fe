// The queries over results that the View menu asks: where the next or the
// previous difference starts, the row of an offset, the row that holds a
// text, and the text of a row as copied. Rows are read from the result store
// in blocks and never formatted to find a difference, so a million rows take
// a moment, also while a run goes on.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace run {

// No row: the answer when none is found, and "from the start" as a row to
// search after.
inline constexpr size_t kNoRow = static_cast<size_t>(-1);

// The first row of the next difference after row `after` (kNoRow: from the
// start), or of the last difference before row `before`; kNoRow when there
// is none among the first `rows` rows. A text difference is a run of deleted
// and inserted reports whose lines follow on from each other; a hex
// difference a run of differing rows at consecutive offsets.
size_t next_text_difference(const engine::TextResults& results, size_t after, size_t rows);
size_t previous_text_difference(const engine::TextResults& results, size_t before, size_t rows);
size_t next_hex_difference(const engine::HexResults& results, size_t after, size_t rows);
size_t previous_hex_difference(const engine::HexResults& results, size_t before, size_t rows);

// The row containing offset, or else the one nearest after it; kNoRow if none.
size_t hex_row_at_offset(const engine::HexResults& results, std::uint64_t offset, size_t rows);

// The first row after `after` whose shown text contains `text`, in any case
// of its letters, going on from the first row past the last; kNoRow if no row has it.
size_t find_text_row(const engine::TextResults& results, const std::string& text, size_t after, size_t rows);
size_t find_hex_row(const engine::HexResults& results, const std::string& text, size_t after, size_t rows);
// The same over the side-by-side rows: the first whose old or new line holds the text.
size_t find_pair_row(const engine::Alignment& alignment, const std::string& text, size_t after, size_t rows);

// A row's text as copied, added to out: a text report as listed, a hex row on
// one line (run/format.h), a side-by-side row as the old line's number, a
// space, its text, a tab, then the same of the new line (a band gives nothing).
void append_row_text(std::string& out, const engine::TextResults& text, size_t row);
void append_row_text(std::string& out, const engine::HexResults& hex, size_t row);
void append_pair_row_text(std::string& out, const engine::Alignment& alignment, size_t row);

// The hex digits of an offset, with an optional "0x" and spaces around; false
// for anything else or more than 16 digits.
bool parse_offset(const std::string& typed, std::uint64_t& offset);

}  // namespace run
