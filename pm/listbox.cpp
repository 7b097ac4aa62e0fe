// The list box control: items appended or inserted, counted, measured and read.
#include "pm/controls.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pm {
namespace {

// Item indexes above 16 bits ride in the parameter's upper half, so lists of
// more than 65,535 items stay readable; 16-bit callers never set it.
LONG itemIndex(MPARAM mp1) {
  // Index 70000 is 1 * 65536 + 4464: 4464 sits in the low 16 bits and 1 in the upper half. Bits 16
  // to 31 carry the buffer size for LM_QUERYITEMTEXT and are shifted out.
  return static_cast<LONG>(SHORT1FROMMP(mp1) | ((static_cast<std::uint64_t>(mp1) >> 32) << 16));
}

// Copies at most size - 1 characters of the item and a terminating NUL.
MRESULT copyItemText(const ListBoxData& lb, LONG index, char* buffer, size_t size) {
  if (!buffer || size == 0 || index < 0 || static_cast<size_t>(index) >= lb.count()) return 0;
  const std::string item = lb.text(static_cast<size_t>(index));
  // One byte is kept for the NUL, so "Printer" in a buffer of 5 is cut to "Prin" and the answer is
  // 4.
  size_t n = std::min(item.size(), size - 1);
  std::memcpy(buffer, item.data(), n);
  buffer[n] = '\0';
  return static_cast<MRESULT>(n);
}

MRESULT listbox_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  ListBoxData* lb = w ? w->as<ListBoxData>() : nullptr;
  if (!lb) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  auto& items = lb->items;
  if (MRESULT answer; isSelectionMessage(msg) && selectionMessage(hwnd, lb->selection, lb->count(),
                                                                   (w->style & LS_EXTENDEDSEL) != 0, msg, mp1, mp2,
                                                                   answer))
    return answer;
  switch (msg) {
    case LM_INSERTITEM: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      // The position is a signed 16-bit number among the list's own items, not the source's rows.
      // A negative one or one past the end appends.
      SHORT where = static_cast<SHORT>(SHORT1FROMMP(mp1));
      size_t at = (where < 0 || static_cast<size_t>(where) > items.size()) ? items.size() : where;
      // An append leaves the existing rows where they are, so it does not count as a reshape.
      if (at != items.size()) ++lb->reshapes;
      items.insert(items.begin() + at, text ? text : "");
      notifyChanged(hwnd, Change::Content);
      // The count less the own items is the number of source rows: with 10 of them, an insert at 2
      // answers row 12.
      return static_cast<MRESULT>(lb->count() - items.size() + at);
    }
    case LM_QUERYITEMCOUNT:
      return static_cast<MRESULT>(lb->count());
    case LM_SETROWSOURCE:
      // Only the pointer is kept, so the source must outlive its use here; null detaches it.
      lb->source = static_cast<const RowSource*>(PVOIDFROMMP(mp1));
      lb->selection.clear();
      ++lb->reshapes;
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    case LM_ROWSCHANGED:
      // A nonzero mp1 drops the selection and counts a reshape; zero only reports changed content.
      if (LONGFROMMP(mp1)) {
        ++lb->reshapes;
        lb->selection.clear();
      }
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    case LM_DELETEALL:
      // Empties the own items only; an attached source stays and its rows are still counted.
      items.clear();
      items.shrink_to_fit();
      lb->selection.clear();
      ++lb->reshapes;
      notifyChanged(hwnd, Change::Content);
      return TRUE;
    case LM_DELETEITEM: {
      LONG index = static_cast<LONG>(LONGFROMMP(mp1));
      if (index < 0 || static_cast<size_t>(index) >= items.size()) return static_cast<MRESULT>(items.size());
      items.erase(items.begin() + index);
      lb->selection.clear();
      ++lb->reshapes;
      notifyChanged(hwnd, Change::Content);
      return static_cast<MRESULT>(items.size());
    }
    case LM_QUERYITEMTEXTLENGTH: {
      LONG index = static_cast<LONG>(LONGFROMMP(mp1));
      // An error value rather than 0, which is the length of an empty item.
      if (index < 0 || static_cast<size_t>(index) >= lb->count()) return static_cast<MRESULT>(LIT_ERROR);
      return static_cast<MRESULT>(lb->text(static_cast<size_t>(index)).size());
    }
    case LM_QUERYITEMTEXT:
      return copyItemText(*lb, itemIndex(mp1), static_cast<char*>(PVOIDFROMMP(mp2)), SHORT2FROMMP(mp1));
    case LM_QUERYLONGITEMTEXT: {
      const auto* request = static_cast<const LBITEMTEXT*>(PVOIDFROMMP(mp2));
      if (!request) return 0;
      return copyItemText(*lb, static_cast<LONG>(LONGFROMMP(mp1)), request->pchBuffer, request->cchBuffer);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

std::string ListBoxData::text(size_t index) const {
  // Source rows come first and own items follow: with 10 source rows, index 12 is items[2]. An
  // index past both gives an empty string.
  const size_t sourced = source ? source->rowCount() : 0;
  if (index < sourced) return source->rowText(index, 0);
  return index - sourced < items.size() ? items[index - sourced] : std::string();
}

std::string ListBoxData::shownText(size_t index) const {
  const size_t sourced = source ? source->rowCount() : 0;
  // Only source rows can have a shown form that differs from their text; own items use the same
  // string for both.
  return index < sourced ? source->shownText(index, 0) : text(index);
}

namespace {

std::unique_ptr<ControlData> makeListBox() { return std::make_unique<ListBoxData>(); }

}  // namespace

void registerListBoxClass() { registerControlClass(WC_LISTBOX, listbox_proc, makeListBox); }

}  // namespace pm
