// The side-by-side control: rows of two files read from a PairSource, the row
// at the top of its panes, and a selection as in an extended-selection list box.
#include "pm/controls.h"

#include <algorithm>
#include <memory>

namespace pm {

namespace {

constexpr LONG kNominalRowHeight = 16;

SideBySideData* sideBySideOf(Window* w) { return w ? w->as<SideBySideData>() : nullptr; }

void setTop(HWND hwnd, SideBySideData& sbs, size_t top) {
  if (sbs.top == top) return;
  sbs.top = top;
  notifyChanged(hwnd, Change::Scroll);
}

// Moves the top row the least that brings the cursor row into view.
void bringCursorIntoView(HWND hwnd, const Window& w, SideBySideData& sbs) {
  const size_t cursor = sbs.selection.cursor;
  if (cursor >= sbs.rowCount()) return;
  const size_t page = sbs.rowsInView(w);
  if (cursor < sbs.top)
    setTop(hwnd, sbs, cursor);
  else if (cursor >= sbs.top + page)
    setTop(hwnd, sbs, cursor - page + 1);
}

// The row comes to the middle of the panes, selected alone.
void centreSelected(HWND hwnd, const Window& w, SideBySideData& sbs, size_t row) {
  const size_t half = sbs.rowsInView(w) / 2;
  sbs.selection.select(row, row, false);
  sbs.selection.cursor = row;
  ++sbs.selection.changes;
  notifyChanged(hwnd, Change::Selection);
  setTop(hwnd, sbs, std::min(row > half ? row - half : 0, sbs.lastTop(w)));
}

// The row at y of an overview strip `height` high comes to the middle of the
// panes, selected alone. Nothing happens without rows or without a height.
bool overviewClick(HWND hwnd, const Window& w, SideBySideData& sbs, LONG y, LONG height) {
  const size_t rows = sbs.rowCount();
  if (rows == 0 || height <= 0) return false;
  y = std::clamp<LONG>(y, 0, height - 1);
  // y * rows / height, in parts that cannot overflow.
  const auto h = static_cast<size_t>(height), at = static_cast<size_t>(y);
  centreSelected(hwnd, w, sbs, rows / h * at + rows % h * at / h);
  return true;
}

// The other end of a moved line, from either side of the row when no side is named.
bool goToPartner(HWND hwnd, const Window& w, SideBySideData& sbs, size_t row, LONG side) {
  if (!sbs.source || row >= sbs.rowCount()) return false;
  size_t partner = SIZE_MAX;
  if (side != 1) partner = sbs.source->partnerRow(row, PairSource::Side::old_file);
  if (partner == SIZE_MAX && side != 0) partner = sbs.source->partnerRow(row, PairSource::Side::new_file);
  if (partner >= sbs.rowCount()) return false;
  centreSelected(hwnd, w, sbs, partner);
  return true;
}

// The cursor row comes to the middle of the panes, as far as the rows allow.
void centreCursor(HWND hwnd, const Window& w, SideBySideData& sbs) {
  sbs.selection.centre_cursor = false;
  const size_t cursor = sbs.selection.cursor, half = sbs.rowsInView(w) / 2;
  if (cursor < sbs.rowCount()) setTop(hwnd, sbs, std::min(cursor > half ? cursor - half : 0, sbs.lastTop(w)));
}

void rowsReplaced(SideBySideData& sbs) {
  ++sbs.reshapes;
  sbs.selection.clear();
  sbs.top = 0;
}

// An arrow beside a change's first row: the row alone is selected, and the
// owner copies its change across.
bool copyArrow(HWND hwnd, const Window& w, SideBySideData& sbs, size_t row, LONG side) {
  if (!sbs.source || row >= sbs.rowCount() || !sbs.source->row(row).change_starts) return false;
  sbs.selection.select(row, row, false);
  sbs.selection.cursor = row;
  ++sbs.selection.changes;
  notifyChanged(hwnd, Change::Selection);
  if (w.owner)
    WinSendMsg(w.owner, WM_CONTROL,
               MPFROM2SHORT(static_cast<USHORT>(w.id), side == 1 ? SBN_COPYTONEW : SBN_COPYTOOLD), MPFROMHWND(hwnd));
  return true;
}

bool movesCursor(ULONG msg) { return msg == LM_SELECTITEM || msg == LM_SELECTRANGE || msg == LM_SETCURSOR; }

MRESULT sidebyside_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  SideBySideData* sbs = sideBySideOf(w);
  if (!sbs) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (MRESULT answer;
      isSelectionMessage(msg) && selectionMessage(hwnd, sbs->selection, sbs->rowCount(), true, msg, mp1, mp2, answer)) {
    if (answer && movesCursor(msg)) bringCursorIntoView(hwnd, *w, *sbs);
    if (answer && msg == LM_CENTERCURSOR) centreCursor(hwnd, *w, *sbs);
    return answer;
  }
  switch (msg) {
    case SBM_SETSOURCE:
      sbs->source = static_cast<const PairSource*>(PVOIDFROMMP(mp1));
      rowsReplaced(*sbs);
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    case SBM_ROWSCHANGED:
      if (LONGFROMMP(mp1)) rowsReplaced(*sbs);
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    case SBM_SETTOPROW:
      setTop(hwnd, *sbs, std::min(static_cast<size_t>(mp1), sbs->lastTop(*w)));
      return TRUE;
    case SBM_QUERYTOPROW:
      return static_cast<MRESULT>(sbs->top);
    case SBM_QUERYPAGEROWS:
      return static_cast<MRESULT>(sbs->rowsInView(*w));
    case SBM_OVERVIEWCLICK:
      return overviewClick(hwnd, *w, *sbs, static_cast<LONG>(LONGFROMMP(mp1)), static_cast<LONG>(LONGFROMMP(mp2)))
                 ? TRUE
                 : FALSE;
    case SBM_GOTOPARTNER:
      return goToPartner(hwnd, *w, *sbs, static_cast<size_t>(mp1), static_cast<LONG>(LONGFROMMP(mp2))) ? TRUE
                                                                                                        : FALSE;
    case SBM_COPYARROW:
      return copyArrow(hwnd, *w, *sbs, static_cast<size_t>(mp1), static_cast<LONG>(LONGFROMMP(mp2))) ? TRUE : FALSE;
    case LM_QUERYITEMCOUNT:
      return static_cast<MRESULT>(sbs->rowCount());
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeSideBySide() { return std::make_unique<SideBySideData>(); }

}  // namespace

size_t SideBySideData::rowsInView(const Window& w) const {
  if (pageRows > 0) return pageRows;
  return static_cast<size_t>(std::max<LONG>(1, w.cy / kNominalRowHeight));
}

size_t SideBySideData::lastTop(const Window& w) const {
  const size_t rows = rowCount(), page = rowsInView(w);
  return rows > page ? rows - page : 0;
}

void registerSideBySideClass() { registerControlClass(WC_SIDEBYSIDE, sidebyside_proc, makeSideBySide); }

}  // namespace pm
