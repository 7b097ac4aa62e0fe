// Row selection of list boxes and containers.
#include "pm/controls.h"

#include <cstring>
#include <iterator>

namespace pm {

// Keeps the ranges, keyed by first row with the inclusive last row as value, disjoint and with a
// gap between neighbours. With 2-4 and 8-9 selected, adding 5-7 touches both and leaves the single
// range 2-9.
void RowSelection::select(size_t first, size_t last, bool multiple) {
  if (!multiple) {
    ranges_.clear();
    // Single selection takes just the first row of a requested range.
    last = first;
  }
  if (last < first) std::swap(first, last);
  // Merge with every range that overlaps or touches [first, last].
  auto it = ranges_.upper_bound(first);
  // Only the nearest earlier range can reach first, because the ranges are ordered and disjoint;
  // one step back is enough.
  if (it != ranges_.begin() && std::prev(it)->second + 1 >= first) --it;
  while (it != ranges_.end() && it->first <= last + 1) {
    first = std::min(first, it->first);
    last = std::max(last, it->second);
    it = ranges_.erase(it);
  }
  ranges_.emplace(first, last);
}

void RowSelection::deselect(size_t row) {
  auto it = ranges_.upper_bound(row);
  if (it == ranges_.begin()) return;
  --it;
  // A copy of the pair, since erase destroys the entry while both ends are still needed.
  auto [first, last] = *it;
  if (row > last) return;
  ranges_.erase(it);
  // Removing row 5 from 3-8 leaves 3-4 and 6-8. The comparisons drop empty halves and keep row - 1
  // from wrapping at row 0.
  if (first < row) ranges_.emplace(first, row - 1);
  if (row < last) ranges_.emplace(row + 1, last);
}

void RowSelection::clear() {
  ranges_.clear();
  cursor = ROW_NONE;
}

// Walks the selected rows when each answer is passed back in, starting from ROW_NONE. With 2-4 and
// 8-9 selected, ROW_NONE gives 2, 4 gives 8, and 9 gives ROW_NONE.
size_t RowSelection::next(size_t after) const {
  const size_t from = after == ROW_NONE ? 0 : after + 1;
  // If after + 1 wrapped to 0, the walk ends here instead of starting over.
  if (after != ROW_NONE && from == 0) return ROW_NONE;
  auto it = ranges_.upper_bound(from);
  if (it != ranges_.begin() && std::prev(it)->second >= from) return from;
  return it == ranges_.end() ? ROW_NONE : it->first;
}

bool RowSelection::contains(size_t row) const {
  auto it = ranges_.upper_bound(row);
  return it != ranges_.begin() && std::prev(it)->second >= row;
}

namespace {

// The layer's list box and container selection messages, by what they do.
enum class SelectionOp { none, select, selectRange, query, queryCursor, setCursor, centreCursor, foundText };

SelectionOp selectionOp(ULONG msg) {
  switch (msg) {
    case LM_SELECTITEM:
    case CM_SELECTROW:
      return SelectionOp::select;
    case LM_SELECTRANGE:
    case CM_SELECTRANGE:
      return SelectionOp::selectRange;
    case LM_QUERYSELECTION:
    case CM_QUERYSELECTION:
      return SelectionOp::query;
    case LM_QUERYCURSOR:
    case CM_QUERYCURSOR:
      return SelectionOp::queryCursor;
    case LM_SETCURSOR:
    case CM_SETCURSOR:
      return SelectionOp::setCursor;
    case LM_CENTERCURSOR:
    case CM_CENTERCURSOR:
      return SelectionOp::centreCursor;
    case LM_SETFOUNDTEXT:
      return SelectionOp::foundText;
    default:
      return SelectionOp::none;
  }
}

}  // namespace

bool isSelectionMessage(ULONG msg) { return selectionOp(msg) != SelectionOp::none; }

// Returns whether the message was a selection message; result carries the answer to the sender. A
// row out of range is therefore handled, with FALSE as its answer.
bool selectionMessage(HWND hwnd, RowSelection& selection, size_t rows, bool multiple, ULONG msg, MPARAM mp1,
                      MPARAM mp2, MRESULT& result) {
  const SelectionOp op = selectionOp(msg);
  if (op == SelectionOp::none) return false;
  const auto row = static_cast<size_t>(mp1);
  result = FALSE;
  // Moving the selection or cursor discards the found text, so LM_SETFOUNDTEXT has to come after
  // the move.
  if (op == SelectionOp::select || op == SelectionOp::selectRange || op == SelectionOp::setCursor)
    selection.found_text.clear();
  switch (op) {
    case SelectionOp::select:
      // ROW_NONE with a zero mp2 deselects everything and drops the cursor.
      if (row == ROW_NONE && !mp2) {
        selection.clear();
      } else {
        if (row >= rows) return true;
        if (mp2)
          selection.select(row, row, multiple);
        else
          selection.deselect(row);
        selection.cursor = row;
      }
      result = TRUE;
      break;
    case SelectionOp::selectRange: {
      const auto last = static_cast<size_t>(mp2);
      if (row >= rows || last >= rows) return true;
      selection.select(row, last, multiple);
      // The cursor goes to the end named by mp2, even for an upward range: 7 to 3 selects 3-7 with
      // the cursor on 3.
      selection.cursor = multiple ? last : row;
      result = TRUE;
      break;
    }
    case SelectionOp::query:
      result = static_cast<MRESULT>(selection.next(row));
      return true;
    case SelectionOp::queryCursor:
      // The row count can shrink below a stored cursor, which then reads as none.
      result = static_cast<MRESULT>(selection.cursor < rows ? selection.cursor : ROW_NONE);
      return true;
    case SelectionOp::setCursor:
      if (row >= rows) return true;
      selection.cursor = row;
      result = TRUE;
      break;
    case SelectionOp::foundText: {
      // The program's own text, as long as a Find field takes; bounded all the same.
      constexpr size_t kMostFound = 1024;
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
      selection.found_text.assign(text ? text : "", text ? strnlen(text, kMostFound) : 0);
      result = TRUE;
      break;
    }
    case SelectionOp::centreCursor:
      if (selection.cursor >= rows) return true;
      selection.centre_cursor = true;
      result = TRUE;
      break;
    case SelectionOp::none:
      return false;
  }
  // Queries and refused requests have already returned, so they cause no notification.
  ++selection.changes;
  notifyChanged(hwnd, Change::Selection);
  return true;
}

}  // namespace pm
