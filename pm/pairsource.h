// Rows of two files shown side by side: each row holds a line of the old
// file, a line of the new file, or both, read from the program's results only
// when a row is drawn, so that a million rows cost no string per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pm {

class PairSource {
 public:
  enum class Side { old_file = 0, new_file = 1 };
  // What one side of a row holds: nothing (an empty band facing a line of the
  // other file), a line the comparison passed over, or a line it matched,
  // deleted or inserted.
  enum class Kind { band, plain, equal, deleted, inserted };
  // Bytes first .. first + count - 1 of a cell's shown text. space: white
  // space that differs from the line facing it, a quieter change than a word.
  struct Span {
    size_t first = 0, count = 0;
    bool space = false;
    bool operator==(const Span&) const = default;
  };
  struct Cell {
    Kind kind = Kind::band;
    std::uint64_t number = 0;  // the line's number as shown, from 1; 0 for a band
    std::string text;          // as drawn: tabs laid out, a very long line cut short
    std::vector<Span> changed;  // the bytes of text that differ from the line facing it
    // A line of a block moved elsewhere: the number, from 1, of the same line
    // at the block's other end, in the other file; 0 when not moved.
    std::uint64_t moved_to = 0;
  };
  struct Row {
    Cell cells[2];  // indexed by Side
    // The first row of a change: arrows beside it copy the change across.
    bool change_starts = false;
    const Cell& cell(Side side) const { return cells[static_cast<int>(side)]; }
  };
  // Which changes lie among some rows, for an overview of the whole file.
  struct Changes {
    bool deleted = false, inserted = false;
    bool any() const { return deleted || inserted; }
  };

  virtual ~PairSource() = default;
  // Read and changed on the user-interface thread only; the control learns of
  // a change by SBM_ROWSCHANGED.
  virtual size_t rowCount() const = 0;
  virtual Row row(size_t index) const = 0;
  // The changes among rows first to last (inclusive, last < rowCount()).
  virtual Changes changesAmong(size_t first, size_t last) const = 0;
  // The row as a screen reader says it.
  virtual std::string accessibleText(size_t index) const = 0;
  // The row of the other end of the moved line on that side of a row;
  // SIZE_MAX when the line was not moved.
  virtual size_t partnerRow(size_t /*index*/, Side /*side*/) const { return SIZE_MAX; }
};

}  // namespace pm
