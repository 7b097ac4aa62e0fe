// Rows that a list box or a container shows without holding a string or a
// record per row: the program's results, formatted only when a row is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pm {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The rows there are to show. Read and changed on the user-interface thread
  // only; the control learns of a change by LM_ROWSCHANGED / CM_ROWSCHANGED.
  virtual size_t rowCount() const = 0;
  // The text of one row in one column (a list box has column 0 only).
  virtual std::string rowText(size_t row, size_t column) const = 0;
  // The text as the view draws it, where that differs from the row's text
  // (which printing and copying read): tabs laid out, for instance.
  virtual std::string shownText(size_t row, size_t column) const { return rowText(row, column); }

  // What a row stands for, so that a view can tint it; the text says it too,
  // colour is never the only sign.
  enum class Kind { plain, deleted, inserted, equal };
  virtual Kind rowKind(size_t) const { return Kind::plain; }
  // For rows of two sides' bytes: bit i set when byte i differs between them.
  virtual std::uint16_t differingBytes(size_t) const { return 0; }
  // For rows of two sides' bytes: bit i set where this column's side has no
  // byte i and the other side has one (a gap: the missing side of an
  // insertion or a deletion), so that a view can show it as missing, not blank.
  virtual std::uint16_t gapBytes(size_t /*row*/, size_t /*column*/) const { return 0; }
  // Whether a column shows bytes: character i of each line of its text stands
  // for byte i, so a view can mark the bytes that differ there.
  virtual bool showsBytes(size_t) const { return false; }
  // The row as a screen reader says it.
  virtual std::string accessibleText(size_t row) const { return rowText(row, 0); }
};

}  // namespace pm
