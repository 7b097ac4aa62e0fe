// The queries over results that the View menu asks: where the next or the
// previous difference starts, the row of an offset, the row that holds a
// text, and the text of a row as copied. Rows are read from the result store
// in blocks and never formatted to find a difference, so a million rows take
// a moment, also while a run goes on.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "run/alignedresults.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace run {

// No row: the answer when none is found, and "from the start" as a row to
// search after.
inline constexpr size_t kNoRow = static_cast<size_t>(-1);

// The changes of a view in order, by the row a step lands on: how many there
// are, and the row of each, which grows with the change's index.
struct ChangeRows {
  size_t count = 0;
  std::function<size_t(size_t change)> row;
};
// The change whose row comes first after row `after` (kNoRow: from the
// start), or last before row `before` (kNoRow: from the end); kNoRow when
// there is none. A binary search: a step costs no walk over the rows.
size_t change_after(const ChangeRows& changes, size_t after);
size_t change_before(const ChangeRows& changes, size_t before);

// The changes among the text reports: a change is a run of deleted and
// inserted reports with no matched line between them, whatever the order of
// its deletions and insertions and the blank lines passed over in it. Taken
// in as the rows arrive, so a step is a search and the count is at hand.
class TextChanges {
 public:
  // Takes in the first `rows` reports; starts again when the results were emptied.
  void take_in(const engine::TextResults& results, size_t rows);
  ChangeRows rows() const;
  size_t count() const { return starts_.size(); }

 private:
  std::vector<size_t> starts_;
  size_t taken_ = 0;
  std::uint64_t clears_ = 0;
  engine::TextReport last_{};  // the report before row taken_
};

// The changes of the side-by-side rows, each by its first row that holds a
// deleted or an inserted line (not a blank line passed over before it).
ChangeRows pair_changes(const engine::Alignment& alignment);

// The first row of the next difference after row `after` (kNoRow: from the
// start), or of the last difference before row `before`; kNoRow when there
// is none among the first `rows` rows. A hex difference is a run of
// differing rows at consecutive offsets.
size_t next_hex_difference(const engine::HexResults& results, size_t after, size_t rows);
size_t previous_hex_difference(const engine::HexResults& results, size_t before, size_t rows);

// The row containing offset, or else the one nearest after it; kNoRow if none.
size_t hex_row_at_offset(const engine::HexResults& results, std::uint64_t offset, size_t rows);

// The first row after `after` whose shown text contains `text`, in any case
// of its letters, going on from the first row past the last; kNoRow if no row has it.
size_t find_text_row(const engine::TextResults& results, const std::string& text, size_t after, size_t rows);
size_t find_hex_row(const engine::HexResults& results, const std::string& text, size_t after, size_t rows);
// The same over an aligned run's rows, each as batch mode writes it (and Copy copies it).
size_t find_aligned_row(const AlignedResults& results, const std::string& text, size_t after, size_t rows);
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
