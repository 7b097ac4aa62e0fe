/*
 * Holds the choices of what a text comparison ignores, four flags and a set of line patterns, and
 * moves them between menu, dialog, stored entry and the engine's options. One table ties each flag
 * to its menu item and also sets the order of the flags in the entry. Patterns are compiled on
 * trial before they are taken: the dialog turns down the whole set and says why, while reading an
 * entry just empties the slot that fails.
 */
#include "shell/text_filters.h"

#include "engine/ignoredchanges.h"
#include "engine/textcompare.h"
#include "shell/menu_items.h"

#include <stdexcept>
#include <vector>

namespace {

// The four toggled items and the flag each sets.
struct FilterItem {
  USHORT id;
  ULONG TextFilters::*flag;
};
// The order here is also the byte order of the stored entry; moving or inserting a row would make
// existing entries set the wrong flags.
constexpr FilterItem kItems[] = {
    {IDM_IGNORE_ALL_SPACE, &TextFilters::ignore_all_space},
    {IDM_IGNORE_SPACE_CHANGE, &TextFilters::ignore_space_change},
    {IDM_IGNORE_CASE, &TextFilters::ignore_case},
    {IDM_IGNORE_LINE_ENDS, &TextFilters::ignore_line_ends},
};

// The result can be shorter than the slots, as empty ones are skipped.
std::vector<std::string> patterns_used(const std::array<std::string, kPatternSlots>& patterns) {
  std::vector<std::string> used;
  for (const std::string& pattern : patterns)
    if (!pattern.empty()) used.push_back(pattern);
  return used;
}

// A pattern from the profile that cannot be used is left out, as any
// setting out of range is made sound.
bool compiles(const std::string& pattern, bool ignore_case) {
  try {
    // Built only to see whether the constructor throws; the object itself is dropped.
    engine::LinePatterns compiled({pattern}, ignore_case);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

std::string field_text(HWND dlg, ULONG id) {
  // Room for the terminator on top of the limit that the dialog sets on each field.
  char buffer[kPatternLimit + 1] = "";
  WinQueryWindowText(WinWindowFromID(dlg, id), sizeof buffer, buffer);
  return buffer;
}

// Okay: the patterns typed, if each one compiles; else the person is told
// which does not and why.
bool take_patterns(HWND dlg, TextFilters& filters) {
  std::array<std::string, kPatternSlots> typed;
  for (size_t slot = 0; slot < kPatternSlots; ++slot) typed[slot] = field_text(dlg, IDC_PATTERN_FIRST + slot);
  try {
    // Compiling comes before `filters` is touched, so a refusal leaves the earlier patterns in
    // force.
    engine::LinePatterns compiled(patterns_used(typed), filters.ignore_case != 0);
  } catch (const std::invalid_argument& bad) {
    const std::string text = std::string("Change ") + bad.what() + ".";
    WinMessageBox(HWND_DESKTOP, dlg, text.c_str(), "Ignore Matching Lines", 0, MB_OK | MB_ERROR);
    return false;
  }
  // Empty slots are stored too, so each pattern comes back in the field it was typed in.
  filters.patterns = typed;
  return true;
}

}  // namespace

void apply_text_filters(const TextFilters& filters, engine::TextOptions& options) {
  options.ignore_all_space = filters.ignore_all_space != 0;
  options.ignore_space_change = filters.ignore_space_change != 0;
  options.ignore_case = filters.ignore_case != 0;
  // Line ends are ignored by way of the trailing CR, which is what sets a CR LF line apart from an
  // LF one.
  options.strip_trailing_cr = filters.ignore_line_ends != 0;
  options.ignore_matching = patterns_used(filters.patterns);
}

std::string text_filters_entry(const TextFilters& filters) {
  std::string entry;
  // The flags are bytes of value 0 or 1, not digits. With only ignore_case set and "^#" in the
  // first slot, the entry is 0 0 1 0, "^#" and a newline, then a bare newline for each other slot,
  // which keeps the positions.
  for (const FilterItem& item : kItems) entry += static_cast<char>(filters.*item.flag ? 1 : 0);
  for (const std::string& pattern : filters.patterns) entry += pattern.substr(0, kPatternLimit) + '\n';
  return entry;
}

TextFilters text_filters_of_entry(const char* bytes, size_t size) {
  TextFilters filters;
  size_t at = 0;
  // Each read is guarded by the size, so a short or empty entry leaves the remaining flags 0 and
  // patterns empty. A nonzero byte counts as 1.
  for (const FilterItem& item : kItems) filters.*item.flag = at < size && bytes[at++] ? 1 : 0;
  for (std::string& pattern : filters.patterns) {
    while (at < size && bytes[at] != '\n') pattern += bytes[at++];
    // Steps over the newline. At the end of the entry this goes past `size`, which the guards
    // allow for.
    ++at;
    if (pattern.size() > kPatternLimit) pattern.resize(kPatternLimit);
    // A pattern holds no NUL: the entry field could not show it.
    pattern = pattern.substr(0, pattern.find('\0'));
    // Relies on the flags having been read first, since ignore_case takes part in compiling.
    if (!compiles(pattern, filters.ignore_case != 0)) pattern.clear();
  }
  return filters;
}

void mark_text_filters(const MainWindow& window, const TextFilters& filters) {
  for (const FilterItem& item : kItems) mark_item(window, item.id, filters.*item.flag);
}

bool text_filter_command(const MainWindow& window, USHORT id, TextFilters& filters) {
  for (const FilterItem& item : kItems) {
    if (item.id != id) continue;
    // A reference, so that the menu mark below gets the new value.
    ULONG& flag = filters.*item.flag;
    flag = flag ? 0 : 1;
    mark_item(window, id, flag);
    return true;
  }
  // The id belongs to none of the four items, and the caller learns that it was not handled.
  return false;
}

MRESULT dlgproc_ignore_matching(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The pointer is stored before it is fetched, so WM_INITDLG itself can already fill the fields.
  // If none was passed, they stay empty and Okay does nothing.
  if (msg == WM_INITDLG) WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
  auto* filters = static_cast<TextFilters*>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_INITDLG:
      for (size_t slot = 0; slot < kPatternSlots; ++slot) {
        HWND field = WinWindowFromID(hwnd, IDC_PATTERN_FIRST + slot);
        WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(kPatternLimit), 0);
        if (filters) WinSetWindowText(field, filters->patterns[slot].c_str());
      }
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_PATTERN_FIRST));
      // TRUE tells the system that the focus has been set here, so it does not move it to its own
      // choice.
      return TRUE;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDC_PATTERN_OKAY) {
        // After a refused pattern the dialog stays open with the typed text in place.
        if (filters && take_patterns(hwnd, *filters)) WinDismissDlg(hwnd, DID_OK);
        return 0;
      }
      // Other buttons, such as a cancel, get the default handling, which dismisses the dialog
      // without touching the filters.
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
