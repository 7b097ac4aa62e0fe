#include "shell/commands.h"

#include "shell/edits.h"
#include "shell/help_commands.h"
#include "shell/hexview.h"
#include "shell/mainwindow.h"
#include "shell/navigation.h"
#include "shell/patches.h"
#include "shell/printing.h"
#include "shell/program.h"
#include "shell/runcontrol.h"
#include "shell/setting_dialogs.h"
#include "shell/settings.h"
#include "shell/sidebyside_view.h"
#include "shell/text_filters.h"
#include "shell/statusbar.h"
#include "shell/std_dialogs.h"
#include "shell/welcome.h"

namespace {

// The type's three items: the one of the type checked, the others not; Go to
// Offset only for hex.
void mark_type(const MainWindow& w, CompareType type) {
  mark_item(w, IDM_ASCII, type == CompareType::text);
  mark_item(w, IDM_CHECKSUM, type == CompareType::checksum);
  mark_item(w, IDM_HEX, type == CompareType::hex);
  disable_item(w, IDM_GOTO_OFFSET, type == CompareType::hex ? FALSE : TRUE);
  disable_item(w, IDM_SIDE_BY_SIDE, type == CompareType::text ? FALSE : TRUE);
}

void marks_from_flags(const MainWindow& w, const Settings& s) {
  mark_type(w, s.compare_type);
  mark_item(w, IDM_IGNORE_LEADING, s.ignore_leading);
  mark_item(w, IDM_IGNORE_TRAILING, s.ignore_trailing);
  mark_item(w, IDM_IGNORE_BLANKLINES, s.ignore_blanklines);
  mark_item(w, IDM_FEWEST_CHANGES, s.fewest_changes);
  mark_item(w, IDM_ASCII_SHOWALL, s.asciishowalldata);
  mark_item(w, IDM_HEX_SHOWALL, s.hexshowalldata);
  mark_item(w, IDM_SIDE_BY_SIDE, s.side_by_side);
  mark_item(w, IDM_COMPARE_AT_START, s.compare_at_start);
  mark_item(w, IDM_ALIGN_HEX, s.align_hex);
  mark_text_filters(w, s.text_filters);
  if (s.speed_ch == slow_speed_ch) {
    mark_item(w, IDM_REGULAR, 0);
    mark_item(w, IDM_SLOW, 1);
  }
}

// Type > Ascii, Hex or Checksum: the type chosen, its mark, and its view.
void select_type(Program& program, HWND hwnd, CompareType type) {
  Settings& s = program.settings;
  if (s.compare_type == type) return;
  s.compare_type = type;
  mark_type(program.window, type);
  view_switch(program, hwnd, TRUE);
  edits_show_state(program);
}

// A text comparison option changed after a text comparison was shown: the
// same files are compared again with it, when both names are set and no run
// goes on. Before the first comparison, options are set quietly.
MRESULT compare_again(Program& program, HWND hwnd) {
  const MainWindow& w = program.window;
  const bool text_shown = program.settings.compare_type == CompareType::text && program.results.text.runs() > 0;
  const bool both_named = WinQueryWindowTextLength(w.hwnd_oldef) > 0 && WinQueryWindowTextLength(w.hwnd_newef) > 0;
  if (text_shown && both_named && !program.results.run.ThreadID)
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_COMPARE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  return 0;
}

// A toggle flips its flag and writes the mark from it.
void toggle(const MainWindow& w, USHORT id, ULONG& flag) {
  flag = flag ? 0 : 1;
  mark_item(w, id, flag);
}

void select_speed(Settings& s, const MainWindow& w, ULONG speed) {
  s.speed_ch = speed;
  if (speed == regular_speed_ch) {
    mark_item(w, IDM_REGULAR, 1);
    mark_item(w, IDM_SLOW, 0);
  } else {
    mark_item(w, IDM_REGULAR, 0);
    mark_item(w, IDM_SLOW, 1);
  }
}

void refresh(Program& program) {
  const Settings& s = program.settings;
  const MainWindow& w = program.window;
  if (s.compare_type == CompareType::hex) {
    reset_hex(w, program.results);
    status_results_cleared(program, CompareType::hex);
  } else {
    run_clear_text_results(program);
    status_results_cleared(program, CompareType::text);
    patch_items_enable(program);
  }
  edits_show_state(program);
}

// Typed names count as the field shows them, focus or no focus: the menu does
// not take the focus from a field on every desktop.
void print(Program& program) {
  if (!copy_typed_names(program)) return;
  if (program.settings.compare_type == CompareType::hex)
    print_hex(program);
  else if (program.settings.compare_type == CompareType::text)
    print_lb(program);
}

// The dialog edits the settings it is given as its creation data.
MRESULT show_setting_dialog(Settings& s, const MainWindow& w, PFNWP proc, ULONG id) {
  WinDlgBox(HWND_DESKTOP, w.hwndmain, proc, 0, id, &s);
  return 0;
}

// The text views show tabs at the width set: a new width redraws them.
MRESULT tabs_dialog(Program& program) {
  Settings& s = program.settings;
  const USHORT before = s.tab_cnt;
  show_setting_dialog(s, program.window, dlgproc_tabs_dlg, IDD_TABS);
  if (s.tab_cnt == before) return 0;
  WinSendMsg(program.window.hwnd_lb, LM_ROWSCHANGED, 1, 0);
  side_by_side_redraw(program);
  return 0;
}

// The check mark follows the setting, and the result area shows the chosen view at once.
// The setting is flipped, not read from the mark, and the mark set on the
// frame's menu: Ctrl+B may come before the menu was ever opened.
MRESULT switch_side_by_side(Program& program, HWND hwnd) {
  ULONG& flag = program.settings.side_by_side;
  flag = flag ? 0 : 1;
  const HWND bar = WinWindowFromID(program.window.hwndmain, FID_MENU);
  WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(IDM_SIDE_BY_SIDE, TRUE),
             MPFROM2SHORT(MIA_CHECKED, flag ? MIA_CHECKED : 0));
  view_switch(program, hwnd, TRUE);
  edits_show_state(program);
  return 0;
}

MRESULT show_welcome(const MainWindow& w) {
  WinDlgBox(HWND_DESKTOP, w.hwndmain, dlgproc_Welcome_DB, 0, IDD_WELCOME, nullptr);
  return 0;
}

MRESULT exit_program(const MainWindow& w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  show_welcome(w);
  WinPostMsg(hwnd, WM_QUIT, 0, 0);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT menu_select(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MainWindow& w = program.window;
  w.hwndMenu = HWNDFROMMP(mp2);
  if (!w.optionset) {
    marks_from_flags(w, program.settings);
    w.optionset = 1;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT menu_command(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Settings& s = program.settings;
  MainWindow& w = program.window;
  w.what_file_dlg = LONGFROMMP(mp1);
  switch (SHORT1FROMMP(mp1)) {
    case IDM_COMPARE:
      if (!copy_typed_names(program)) return 0;
      return run_compare(program, hwnd);
    case IDM_STOP:
      return run_stop(program.results, hwnd, msg, mp1, mp2);
    case IDM_REFRESH:
      if (edits_settled(program, "clearing the results")) refresh(program);
      return 0;
    case IDM_PRINT:
      print(program);
      return 0;
    case IDM_SAVE_DIFFERENCES:
      return save_differences(program);
    case IDM_COPY_AS_PATCH:
      return copy_as_patch(program);
    case IDM_OLD:
    case IDM_NEW:
      return file_dialog(program, SHORT1FROMMP(mp1));
    case IDM_FONTS:
      font_dialog(w, s);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case IDM_TABS:
      return tabs_dialog(program);
    case IDM_HEX_REFRESH:
      return show_setting_dialog(s, w, dlgproc_hexdisp_dlg, IDD_HEXDISP);
    case IDM_HELP_FOR_HELP:
    case IDM_EXT_HELP:
    case IDM_KEYS_HELP:
    case IDM_HELP_INDEX:
      return help_command(w, SHORT1FROMMP(mp1));
    case IDM_EXIT:
      if (!edits_settled(program, "leaving Veldrift")) return 0;
      return exit_program(w, hwnd, msg, mp1, mp2);
    case IDM_COPY_TO_RIGHT:
    case IDM_COPY_TO_LEFT:
    case IDM_UNDO:
    case IDM_REDO:
    case IDM_SAVE:
    case IDM_SAVE_OLD:
    case IDM_SAVE_NEW:
      return edit_command(program, SHORT1FROMMP(mp1));
    case IDM_ASCII:
      select_type(program, hwnd, CompareType::text);
      return 0;
    case IDM_HEX:
      select_type(program, hwnd, CompareType::hex);
      return 0;
    case IDM_CHECKSUM:
      select_type(program, hwnd, CompareType::checksum);
      return 0;
    case IDM_ASCII_SHOWALL:
      toggle(w, IDM_ASCII_SHOWALL, s.asciishowalldata);
      return compare_again(program, hwnd);
    case IDM_IGNORE_LEADING:
      toggle(w, IDM_IGNORE_LEADING, s.ignore_leading);
      return compare_again(program, hwnd);
    case IDM_IGNORE_TRAILING:
      toggle(w, IDM_IGNORE_TRAILING, s.ignore_trailing);
      return compare_again(program, hwnd);
    case IDM_IGNORE_BLANKLINES:
      toggle(w, IDM_IGNORE_BLANKLINES, s.ignore_blanklines);
      return compare_again(program, hwnd);
    case IDM_FEWEST_CHANGES:
      toggle(w, IDM_FEWEST_CHANGES, s.fewest_changes);
      return compare_again(program, hwnd);
    case IDM_COMPARE_AT_START:
      toggle(w, IDM_COMPARE_AT_START, s.compare_at_start);
      return 0;
    case IDM_HEX_SHOWALL:
      toggle(w, IDM_HEX_SHOWALL, s.hexshowalldata);
      return 0;
    case IDM_ALIGN_HEX:
      toggle(w, IDM_ALIGN_HEX, s.align_hex);
      return 0;
    case IDM_IGNORE_ALL_SPACE:
    case IDM_IGNORE_SPACE_CHANGE:
    case IDM_IGNORE_CASE:
    case IDM_IGNORE_LINE_ENDS:
      text_filter_command(w, SHORT1FROMMP(mp1), s.text_filters);
      return 0;
    case IDM_IGNORE_MATCHING:
      WinDlgBox(HWND_DESKTOP, w.hwndmain, dlgproc_ignore_matching, 0, IDD_IGNORE_MATCHING, &s.text_filters);
      return 0;
    case IDM_REGULAR:
      select_speed(s, w, regular_speed_ch);
      return 0;
    case IDM_SLOW:
      select_speed(s, w, slow_speed_ch);
      return 0;
    case IDM_SIDE_BY_SIDE:
      return switch_side_by_side(program, hwnd);
    case IDM_ABOUT:
      return show_welcome(w);
    case IDM_NEXT_DIFFERENCE:
    case IDM_PREVIOUS_DIFFERENCE:
    case IDM_GOTO_OFFSET:
    case IDM_FIND:
    case IDM_FIND_AGAIN:
    case IDM_COPY:
      return view_command(program, hwnd, SHORT1FROMMP(mp1));
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
