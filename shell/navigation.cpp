#include "shell/navigation.h"

#include "pm/container.h"
#include "run/format.h"
#include "shell/menu_items.h"
#include "shell/program.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <functional>
#include <new>
#include <vector>

bool selected_rows_text(HWND view, bool hex, const engine::TextResults& text, const engine::HexResults& hex_results,
                        std::string& out) {
  const ULONG query = hex ? CM_QUERYSELECTION : LM_QUERYSELECTION;
  for (auto row = static_cast<size_t>(WinSendMsg(view, query, static_cast<MPARAM>(ROW_NONE), 0)); row != ROW_NONE;
       row = static_cast<size_t>(WinSendMsg(view, query, static_cast<MPARAM>(row), 0))) {
    if (hex)
      ::run::append_row_text(out, hex_results, row);
    else
      ::run::append_row_text(out, text, row);
    out += '\n';
    if (out.size() > kMostCopiedBytes) return false;
  }
  return true;
}

namespace {

// The selected rows of an aligned run as batch mode writes them, their bytes
// read from the files.
bool selected_aligned_rows_text(HWND view, const ::run::AlignedResults& aligned, std::string& out) {
  for (auto row = static_cast<size_t>(WinSendMsg(view, CM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(view, CM_QUERYSELECTION, static_cast<MPARAM>(row), 0))) {
    if (row >= aligned.rows()) break;
    const auto [index, within] = aligned.locate(row);
    const ::run::AlignedResults::RowBytes b = aligned.row_bytes(row);
    engine::AlignedDifference part = aligned.difference_at(index);
    part.old_offset += 16 * within;
    part.new_offset += 16 * within;
    part.old_length = b.old_count;
    part.new_length = b.new_count;
    ::run::append_aligned_rows(out, part, {b.old_bytes, b.old_count}, {b.new_bytes, b.new_count}, 0, 1);
    if (out.size() > kMostCopiedBytes) return false;
  }
  return true;
}

}  // namespace

bool selected_pair_rows_text(HWND view, const engine::Alignment& alignment, std::string& out) {
  for (auto row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(row), 0))) {
    ::run::append_pair_row_text(out, alignment, row);
    out += '\n';
    if (out.size() > kMostCopiedBytes) return false;
  }
  return true;
}

namespace {

// The result view of the selected type: the hex container, the side-by-side
// panes when chosen for text, or the text list box (which the checksum type
// also leaves in the result area). The panes take the list box's messages.
struct ActiveView {
  HWND hwnd;
  bool hex;
  bool pair;
  ULONG select_msg, query_msg, cursor_msg, centre_msg;
};

ActiveView active_view(const Program& program) {
  if (program.settings.compare_type == CompareType::hex)
    return {program.window.hwnd_container, true, false, CM_SELECTROW, CM_QUERYSELECTION, CM_QUERYCURSOR,
            CM_CENTERCURSOR};
  const bool pair = side_by_side_shown(program.settings);
  return {pair ? program.window.hwnd_sbs : program.window.hwnd_lb, false, pair, LM_SELECTITEM, LM_QUERYSELECTION,
          LM_QUERYCURSOR, LM_CENTERCURSOR};
}

// The hex view shows an aligned run's rows.
bool aligned_shown(const Program& program, const ActiveView& view) {
  return view.hex && program.results.hex_aligned;
}

size_t rows_shown(const Program& program, const ActiveView& view) {
  if (view.pair) return program.results.alignment.rows();
  if (aligned_shown(program, view)) return program.results.aligned.rows();
  return view.hex ? program.results.hex.shown() : program.results.text.shown();
}

// Where a search goes on from: the cursor row when it is selected, else the
// first selected row; ROW_NONE (from the start) when no row is selected. A
// view may have a cursor row the person never chose (the first, on focus).
size_t current_row(const ActiveView& view) {
  auto query = [&](size_t after) {
    return static_cast<size_t>(WinSendMsg(view.hwnd, view.query_msg, static_cast<MPARAM>(after), 0));
  };
  const size_t first = query(ROW_NONE);
  const auto cursor = static_cast<size_t>(WinSendMsg(view.hwnd, view.cursor_msg, 0, 0));
  if (first == ROW_NONE || cursor == ROW_NONE) return first;
  return query(cursor == 0 ? ROW_NONE : cursor - 1) == cursor ? cursor : first;
}

// Selects the row alone and brings it to the middle of the view, with what
// follows it in sight.
void go_to_row(const ActiveView& view, size_t row) {
  WinSendMsg(view.hwnd, view.select_msg, static_cast<MPARAM>(ROW_NONE), FALSE);
  WinSendMsg(view.hwnd, view.select_msg, static_cast<MPARAM>(row), TRUE);
  WinSendMsg(view.hwnd, view.centre_msg, 0, 0);
}

void tell(const Program& program, const std::string& text, PCSZ title, ULONG style) {
  WinMessageBox(HWND_DESKTOP, program.window.hwndmain, text.c_str(), title, 0, MB_OK | style);
}

// The first row of the next (or the previous) aligned difference after (or
// before) the row; ROW_NONE from the start (or the end).
size_t step_aligned(const ::run::AlignedResults& aligned, size_t from, bool forward) {
  const size_t count = aligned.differences();
  if (count == 0) return ROW_NONE;
  if (forward) {
    if (from == ROW_NONE) return 0;
    const size_t index = aligned.locate(from).first + 1;
    return index < count ? aligned.first_row(index) : ROW_NONE;
  }
  if (from == ROW_NONE || from >= aligned.rows()) return aligned.first_row(count - 1);
  const auto [index, within] = aligned.locate(from);
  if (within > 0) return aligned.first_row(index);
  return index > 0 ? aligned.first_row(index - 1) : ROW_NONE;
}

void step_hex(const Program& program, const ActiveView& view, bool forward) {
  const size_t rows = rows_shown(program, view), from = current_row(view);
  size_t row;
  if (aligned_shown(program, view))
    row = step_aligned(program.results.aligned, from, forward);
  else
    row = forward ? next_hex_difference(program.results.hex, from, rows)
                  : previous_hex_difference(program.results.hex, from == ROW_NONE ? rows : from, rows);
  // At either end nothing moves; the warning sound says why.
  if (row == ROW_NONE)
    WinAlarm(HWND_DESKTOP, WA_WARNING);
  else
    go_to_row(view, row);
}

// One step from change to change in the text list or the panes; the status
// bar tells which change it reached.
void next_change(Program& program, bool forward) {
  const ActiveView view = active_view(program);
  if (view.hex) return step_hex(program, view, forward);
  const size_t rows = rows_shown(program, view), from = current_row(view);
  ::run::ChangeRows changes;
  if (view.pair) {
    changes = ::run::pair_changes(program.results.alignment);
  } else {
    program.results.text_changes.take_in(program.results.text, rows);
    changes = program.results.text_changes.rows();
  }
  const size_t change = forward ? ::run::change_after(changes, from) : ::run::change_before(changes, from);
  if (change == ::run::kNoRow || changes.row(change) >= rows) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  go_to_row(view, changes.row(change));
  status_change_reached(program, change + 1, changes.count);
}

void go_to_offset(Program& program) {
  const ActiveView view = active_view(program);
  if (!view.hex) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  const bool aligned = aligned_shown(program, view);
  program.view.either_file = aligned;
  program.view.in_new_file = false;
  if (WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_goto_offset, 0, IDD_GOTO_OFFSET, &program.view) !=
      DID_OK)
    return;
  const size_t rows = rows_shown(program, view);
  const bool in_new = aligned && program.view.in_new_file;
  size_t row = ROW_NONE;
  if (!aligned)
    row = hex_row_at_offset(program.results.hex, program.view.offset, rows);
  else if (const size_t at = program.results.aligned.row_at_offset(program.view.offset, in_new); at < rows)
    row = at;
  if (row == ROW_NONE)
    tell(program,
         "No reported row lies at or after offset " + program.view.offset_text +
             (aligned ? (in_new ? " of the new file." : " of the old file.") : "."),
         "Go to Offset", MB_INFORMATION);
  else
    go_to_row(view, row);
}

void find_again(Program& program) {
  const ActiveView view = active_view(program);
  const std::string& text = program.view.find_text;
  const size_t rows = rows_shown(program, view), from = current_row(view);
  const size_t row = view.pair                      ? find_pair_row(program.results.alignment, text, from, rows)
                     : aligned_shown(program, view) ? find_aligned_row(program.results.aligned, text, from, rows)
                     : view.hex                     ? find_hex_row(program.results.hex, text, from, rows)
                                                    : find_text_row(program.results.text, text, from, rows);
  if (row == ROW_NONE) {
    tell(program, "\"" + text + "\" was not found in the results.", "Find", MB_INFORMATION);
    return;
  }
  go_to_row(view, row);
  // The text views mark where the row holds the text; a hex row's digits are shown in pairs.
  if (!view.hex) WinSendMsg(view.hwnd, LM_SETFOUNDTEXT, MPFROMP(text.c_str()), 0);
}

void find(Program& program) {
  if (WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_find, 0, IDD_FIND, &program.view) == DID_OK)
    find_again(program);
}

void copy_rows(const Program& program) {
  const ActiveView view = active_view(program);
  if (WinSendMsg(view.hwnd, view.query_msg, static_cast<MPARAM>(ROW_NONE), 0) == ROW_NONE) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  if (view.hex) {
    const engine::HexResults::Changed files = aligned_shown(program, view) ? program.results.aligned.changed()
                                                                           : program.results.hex.changed();
    if (const std::string changed = ::run::changed_files_text(files); !changed.empty()) {
      tell(program,
           "Nothing was copied: " + changed + " changed after the comparison, so its rows cannot be read as they "
           "were. Compare the files again.",
           "Copy", MB_WARNING);
      return;
    }
  }
  std::string text;
  try {
    const Results& all = program.results;
    const bool fits = view.pair                      ? selected_pair_rows_text(view.hwnd, all.alignment, text)
                      : aligned_shown(program, view) ? selected_aligned_rows_text(view.hwnd, all.aligned, text)
                                                     : selected_rows_text(view.hwnd, view.hex, all.text, all.hex, text);
    if (!fits) {
      tell(program,
           "The selected rows are too many to copy: their text would take more than 256 MB. Select fewer rows.",
           "Copy", MB_WARNING);
      return;
    }
  } catch (const std::bad_alloc&) {
    tell(program, "There is not enough memory to copy the selected rows. Select fewer rows.", "Copy", MB_WARNING);
    return;
  }
  // The clipboard takes a text up to its first NUL; a line of a binary file may hold one.
  std::replace(text.begin(), text.end(), '\0', ' ');
  const HAB hab = program.window.hab;
  if (!WinOpenClipbrd(hab)) {
    tell(program, "The clipboard is in use. Try Copy again in a moment.", "Copy", MB_WARNING);
    return;
  }
  WinEmptyClipbrd(hab);
  WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(text.c_str()), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(hab);
}

std::string entry_text(HWND dlg, ULONG id) {
  char buffer[kFindTextLimit + 1];
  WinQueryWindowText(WinWindowFromID(dlg, id), sizeof buffer, buffer);
  return buffer;
}

// The dialogs' common frame: the ViewState comes as creation data; the entry
// field is bounded and shows the last text; Okay asks `accept` whether to end.
template <class Accept>
MRESULT entry_dialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG entry, USHORT limit, ULONG okay,
                     std::string ViewState::*last, const Accept& accept) {
  if (msg == WM_INITDLG) WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
  auto* state = static_cast<ViewState*>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_INITDLG: {
      HWND field = WinWindowFromID(hwnd, entry);
      WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(limit), 0);
      if (state) WinSetWindowText(field, (state->*last).c_str());
      WinSetFocus(HWND_DESKTOP, field);
      return TRUE;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) != okay) return WinDefDlgProc(hwnd, msg, mp1, mp2);
      if (state && accept(*state, entry_text(hwnd, entry))) WinDismissDlg(hwnd, DID_OK);
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// Okay in Go to Offset: the typed offset is taken, or the person is told
// what is wrong with it and the dialog stays.
bool take_offset(HWND dlg, ViewState& state, const std::string& typed) {
  std::uint64_t offset = 0;
  if (typed.find_first_not_of(' ') == std::string::npos) {
    WinMessageBox(HWND_DESKTOP, dlg, "Type the offset to go to, in hexadecimal digits (0-9, A-F).", "Go to Offset",
                  0, MB_OK | MB_WARNING);
    return false;
  }
  if (!parse_offset(typed, offset)) {
    const std::string text =
        "\"" + typed + "\" is not an offset. Type up to 16 hexadecimal digits (0-9, A-F), such as 1F0.";
    WinMessageBox(HWND_DESKTOP, dlg, text.c_str(), "Go to Offset", 0, MB_OK | MB_ERROR);
    return false;
  }
  state.offset = offset;
  state.offset_text = typed;
  return true;
}

}  // namespace

namespace {
// Over aligned rows the offset is taken in the file the person picks: Okay
// becomes Old File, and New File is shown beside it; elsewhere the dialog
// keeps its one Okay.
void offer_either_file(HWND dlg) {
  const auto* state = static_cast<const ViewState*>(WinQueryWindowPtr(dlg, QWL_USER));
  if (!state || !state->either_file) {
    WinShowWindow(WinWindowFromID(dlg, IDC_OFFSET_NEW_FILE), FALSE);
    return;
  }
  WinSetWindowText(WinWindowFromID(dlg, IDC_OFFSET_LABEL), "~Offset in either file (hexadecimal):");
  WinSetWindowText(WinWindowFromID(dlg, IDC_OFFSET_OKAY), "~Old File");
}
}  // namespace

MRESULT dlgproc_goto_offset(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // New File takes the offset as Okay (Old File) does, in the other file.
  const bool new_file = msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDC_OFFSET_NEW_FILE;
  if (new_file) mp1 = MPFROMSHORT(IDC_OFFSET_OKAY);
  auto accept = [hwnd, new_file](ViewState& state, const std::string& typed) {
    if (!take_offset(hwnd, state, typed)) return false;
    state.in_new_file = new_file;
    return true;
  };
  const MRESULT result = entry_dialog(hwnd, msg, mp1, mp2, IDC_OFFSET_ENTRY, kOffsetTextLimit, IDC_OFFSET_OKAY,
                                      &ViewState::offset_text, accept);
  if (msg == WM_INITDLG) offer_either_file(hwnd);
  return result;
}

MRESULT dlgproc_find(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return entry_dialog(hwnd, msg, mp1, mp2, IDC_FIND_ENTRY, kFindTextLimit, IDC_FIND_OKAY, &ViewState::find_text,
                      [hwnd](ViewState& state, const std::string& typed) {
                        if (typed.empty()) {
                          WinMessageBox(HWND_DESKTOP, hwnd, "Type the text to find.", "Find", 0, MB_OK | MB_WARNING);
                          return false;
                        }
                        state.find_text = typed;
                        return true;
                      });
}

MRESULT view_command(Program& program, HWND, USHORT id) {
  switch (id) {
    case IDM_NEXT_DIFFERENCE:
      next_change(program, true);
      break;
    case IDM_PREVIOUS_DIFFERENCE:
      next_change(program, false);
      break;
    case IDM_GOTO_OFFSET:
      go_to_offset(program);
      break;
    case IDM_FIND:
      find(program);
      break;
    case IDM_FIND_AGAIN:
      if (program.view.find_text.empty())
        find(program);
      else
        find_again(program);
      break;
    case IDM_COPY:
      copy_rows(program);
      break;
  }
  return 0;
}
