// Rows that a list box or a container shows without holding a string or a
// record per row: the program's results, formatted only when a row is read.
#pragma once

#include <cstddef>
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
};

}  // namespace pm
