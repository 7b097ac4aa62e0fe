#include "shell/mainwindow.h"

#include "pm/accessible.h"
#include "shell/commands.h"
#include "shell/help_commands.h"
#include "shell/hexview.h"
#include "shell/program.h"
#include "shell/resultviews.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"
#include "shell/welcome.h"

#include <cstring>
#include <string>

namespace {

constexpr LONG kNameBufferSize = static_cast<LONG>(kFileNameBufferSize);

// Tells the user that a name too long for its buffer was not used; `how` says
// where it came from ("typed", "dropped").
void tell_refused_name(MainWindow& window, PCSZ which, PCSZ how, PCSZ title) {
  if (window.telling_refused_name) return;
  window.telling_refused_name = true;
  std::string text = std::string("The ") + which + " file name " + how + " is longer than " +
                     std::to_string(kNameBufferSize - 1) + " characters and was not used.";
  WinMessageBox(HWND_DESKTOP, window.hwndmain, text.c_str(), title, 0, MB_OK | MB_WARNING);
  window.telling_refused_name = false;
}

// A typed name is taken whole or not at all: the field holds up to 260 bytes,
// one more than the buffer, so a name cut to fit would name another file than
// the field shows. A refused name leaves its buffer empty.
bool take_typed_name(MainWindow& window, HWND field, char* buffer, PCSZ which, PCSZ title) {
  if (WinQueryWindowTextLength(field) < kNameBufferSize) {
    WinQueryWindowText(field, kNameBufferSize, buffer);
    return true;
  }
  buffer[0] = '\0';
  tell_refused_name(window, which, "typed", title);
  return false;
}

bool take_typed_old_name(Program& p) {
  return take_typed_name(p.window, p.window.hwnd_oldef, p.names.sz_OldFileName_EF, "old", "Old File");
}
bool take_typed_new_name(Program& p) {
  return take_typed_name(p.window, p.window.hwnd_newef, p.names.sz_NewFileName_EF, "new", "New File");
}

// A dropped name fills its field and its buffer together, as a file chosen in
// the file dialog does. A name too long for the buffer is refused whole and
// leaves both as they were.
bool take_dropped_name(Program& p, bool old, PCSZ name) {
  MainWindow& w = p.window;
  const size_t length = strnlen(name, kFileNameBufferSize);
  if (length >= kFileNameBufferSize) {
    tell_refused_name(w, old ? "old" : "new", "dropped", old ? "Old File" : "New File");
    return false;
  }
  char* buffer = old ? p.names.sz_OldFileName_EF : p.names.sz_NewFileName_EF;
  std::memcpy(buffer, name, length + 1);
  WinSetWindowText(old ? w.hwnd_oldef : w.hwnd_newef, buffer);
  return true;
}

// Files dropped on a name field fill that field with the first of them. Two
// or more dropped anywhere else on the window fill Old File and New File with
// the first two; one fills Old File, and the next such drop New File. While a
// comparison runs the fields are disabled and a drop changes nothing.
MRESULT wm_dropfiles(Program& p, MPARAM mp1, MPARAM mp2) {
  MainWindow& w = p.window;
  const auto* drop = static_cast<const DROPFILES*>(PVOIDFROMMP(mp2));
  if (!drop || drop->cFiles == 0 || !drop->papszFiles || !WinIsWindowEnabled(w.hwnd_oldef)) return MRFROMLONG(FALSE);
  const HWND on = HWNDFROMMP(mp1);
  const PCSZ* names = drop->papszFiles;
  if (on == w.hwnd_oldef || on == w.hwnd_newef) return MRFROMLONG(take_dropped_name(p, on == w.hwnd_oldef, names[0]));
  if (drop->cFiles >= 2) {
    w.drop_fills_new = false;
    const bool old_taken = take_dropped_name(p, true, names[0]);
    const bool new_taken = take_dropped_name(p, false, names[1]);
    return MRFROMLONG(old_taken || new_taken);
  }
  const bool taken = take_dropped_name(p, !w.drop_fills_new, names[0]);
  w.drop_fills_new = !w.drop_fills_new;
  return MRFROMLONG(taken);
}

HWND create_child(HWND hwnd, PCSZ cls, PCSZ text, ULONG style, ULONG id) {
  return WinCreateWindow(hwnd, cls, text, style, 0, 0, 0, 0, hwnd, HWND_TOP, id, nullptr, nullptr);
}

void create_children(MainWindow& w, HWND hwnd) {
  w.hwnd_oldgb = create_child(hwnd, WC_STATIC, "Old File", WS_VISIBLE | SS_GROUPBOX, ID_OLDFILE_GB);
  w.hwnd_newgb = create_child(hwnd, WC_STATIC, "New File", WS_VISIBLE | SS_GROUPBOX, ID_NEWFILE_GB);
  w.hwnd_oldef = create_child(hwnd, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_LEFT, ID_OLDFILE_EF);
  w.hwnd_newef = create_child(hwnd, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_LEFT, ID_NEWFILE_EF);
  w.hwnd_lb = create_child(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL | LS_EXTENDEDSEL, ID_RESULT_LB);
  w.hwnd_container = create_child(hwnd, WC_CONTAINER, "", CCS_READONLY | CCS_MINIRECORDCORE | CCS_EXTENDSEL,
                                  ID_RESULT_CONTAINER);
  w.hwnd_sbs = create_child(hwnd, WC_SIDEBYSIDE, "", 0, ID_RESULT_SIDEBYSIDE);
  w.hwnd_status = create_child(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, ID_STATUS_BAR);
  // The fields are named after their group boxes; no label names the views.
  pm::setAccessibleName(w.hwnd_lb, "Text results");
  pm::setAccessibleName(w.hwnd_container, "Hex results");
  pm::setAccessibleName(w.hwnd_sbs, "Text results side by side");
  pm::setAccessibleName(w.hwnd_status, "Status");
  // Text is read by its columns (indentation, aligned tables): the text views
  // start in the fixed-pitch font, which the Font dialog may replace.
  char text_font[] = "10.System Monospaced";
  WinSetPresParam(w.hwnd_lb, PP_FONTNAMESIZE, sizeof text_font, text_font);
  WinSetPresParam(w.hwnd_sbs, PP_FONTNAMESIZE, sizeof text_font, text_font);
}

// The view of the type the settings hold.
void choose_initial_view(Program& program, HWND hwnd) { view_switch(program, hwnd, TRUE); }

MRESULT wm_create(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MainWindow& w = program.window;
  w.hwndmain = hwnd;
  create_children(w, hwnd);
  program.status.client = hwnd;
  define_container(w);
  attach_result_views(program);
  WinSendMsg(w.hwnd_oldef, EM_SETTEXTLIMIT, MPFROMSHORT(kNameBufferSize), 0);
  WinSendMsg(w.hwnd_newef, EM_SETTEXTLIMIT, MPFROMSHORT(kNameBufferSize), 0);
  WinSetWindowText(w.hwnd_oldef, program.names.sz_OldFileName_EF);
  WinSetWindowText(w.hwnd_newef, program.names.sz_NewFileName_EF);
  choose_initial_view(program, hwnd);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A vertical position in signed 16-bit arithmetic, 0 when negative.
SHORT clamp_y(SHORT& ypos, LONG y) {
  ypos = static_cast<SHORT>(y);
  if (ypos < 0) ypos = 0;
  return ypos;
}

void place(HWND window, LONG x, LONG y, LONG cx, LONG cy) {
  WinSetWindowPos(window, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE);
}

MRESULT wm_size(const Settings& s, MainWindow& w, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  w.cxClient = static_cast<SHORT>(SHORT1FROMMP(mp2));
  w.cyClient = static_cast<SHORT>(SHORT2FROMMP(mp2));
  const SHORT cx = w.cxClient, cy = w.cyClient;
  place(w.hwnd_oldgb, 1, clamp_y(w.ypos, cy - 45), cx - 1, 45);
  place(w.hwnd_oldef, 6, clamp_y(w.ypos, cy - 40), cx - 12, 22);
  place(w.hwnd_newgb, 1, clamp_y(w.ypos, cy - 90), cx - 1, 45);
  place(w.hwnd_newef, 6, clamp_y(w.ypos, cy - 85), cx - 12, 22);
  // The status bar takes the bottom of the result area; the view keeps its top edge.
  const HWND view = result_view(w, s);
  place(view, 1, kStatusBarHeight + 2, cx - 5, clamp_y(w.ypos, cy - 90 - kStatusBarHeight - 1));
  place(w.hwnd_status, 1, 1, cx - 5, kStatusBarHeight);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT wm_paint(MainWindow& w, HWND hwnd) {
  RECTL rcl;
  w.hpsScreen = WinBeginPaint(hwnd, 0, nullptr);
  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(w.hpsScreen, &rcl, CLR_BACKGROUND);
  WinEndPaint(w.hpsScreen);
  return 0;
}

MRESULT wm_control(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // An arrow beside a change in the panes copies it across, as the menu does.
  if (SHORT1FROMMP(mp1) == ID_RESULT_SIDEBYSIDE && SHORT2FROMMP(mp1) == SBN_COPYTONEW)
    return edit_command(program, IDM_COPY_TO_RIGHT);
  if (SHORT1FROMMP(mp1) == ID_RESULT_SIDEBYSIDE && SHORT2FROMMP(mp1) == SBN_COPYTOOLD)
    return edit_command(program, IDM_COPY_TO_LEFT);
  if (SHORT2FROMMP(mp1) == EN_KILLFOCUS) {
    if (SHORT1FROMMP(mp1) == ID_OLDFILE_EF) take_typed_old_name(program);
    if (SHORT1FROMMP(mp1) == ID_NEWFILE_EF) take_typed_new_name(program);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The welcome box only delays closing; unsaved edits can keep the window open.
MRESULT wm_close(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!edits_settled(program, "closing the window")) return 0;
  WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_Welcome_DB, 0, IDD_WELCOME, nullptr);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void view_switch(Program& program, HWND hwnd, BOOL relayout) {
  const MainWindow& w = program.window;
  const bool pair = side_by_side_shown(program.settings);
  if (pair) side_by_side_take_results(program);
  WinSetWindowPos(w.hwnd_lb, HWND_TOP, 1, 1, 1, 1, SWP_SIZE | SWP_MOVE | (pair ? SWP_HIDE : SWP_SHOW));
  WinSetWindowPos(w.hwnd_container, HWND_TOP, 1, 1, 1, 1, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  WinSetWindowPos(w.hwnd_sbs, HWND_TOP, 1, 1, 1, 1, SWP_SIZE | SWP_MOVE | (pair ? SWP_SHOW : SWP_HIDE));
  if (relayout)
    WinSendMsg(hwnd, WM_SIZE, 0, MPFROM2SHORT(static_cast<USHORT>(w.cxClient), static_cast<USHORT>(w.cyClient)));
}

// Only a field whose text changed since it was last looked at is copied, so
// the upper-cased names that loading leaves in the buffers stay for printing.
bool copy_typed_names(Program& program) {
  bool taken = true;
  if (WinSendMsg(program.window.hwnd_oldef, EM_QUERYCHANGED, 0, 0)) taken = take_typed_old_name(program) && taken;
  if (WinSendMsg(program.window.hwnd_newef, EM_QUERYCHANGED, 0, 0)) taken = take_typed_new_name(program) && taken;
  return taken;
}

// The program's records come with WM_CREATE as its creation data and stay in
// the window's QWL_USER word; without them the window does only default processing.
MRESULT winproc_Veldrift_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp1));
  auto* records = static_cast<Program*>(WinQueryWindowPtr(hwnd, QWL_USER));
  if (!records) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Program& program = *records;
  switch (msg) {
    case WM_CREATE:
      return wm_create(program, hwnd, msg, mp1, mp2);
    case WM_SIZE:
      return wm_size(program.settings, program.window, hwnd, msg, mp1, mp2);
    case WM_COMMAND:
      return menu_command(program, hwnd, msg, mp1, mp2);
    case WM_PAINT:
      return wm_paint(program.window, hwnd);
    case WM_CLOSE:
      return wm_close(program, hwnd, msg, mp1, mp2);
    case WM_CONTROL:
      return wm_control(program, hwnd, msg, mp1, mp2);
    case WM_MENUSELECT:
      return menu_select(program, hwnd, msg, mp1, mp2);
    case WM_HELP:
      return help_request(program.window, hwnd, msg, mp1, mp2);
    case WM_ACTIVATE:
      // A person back from another program may have changed a compared file.
      if (SHORT1FROMMP(mp1)) status_files_looked_at(program);
      return help_active_window(hwnd, msg, mp1, mp2);
    case WM_INITMENU:
      return help_active_window(hwnd, msg, mp1, mp2);
    case WM_DROPFILES:
      return wm_dropfiles(program, mp1, mp2);
    case UM_NEWFILE_ERROR:
    case UM_OLDFILE_ERROR:
      return run_open_error(program.results, hwnd, msg, mp1, mp2);
    case UM_COMPARE_DONE:
    case UM_HEX_DONE:
      return run_restore(program, hwnd, msg, mp1, mp2);
    case UM_RESULTS:
      return run_results(program, hwnd, msg, mp1, mp2);
    case WM_TIMER:
      if (LONGFROMMP(mp1) == ID_STATUS_TIMER) status_update(program);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case UM_NO_MEMORY:
      return run_no_memory(program.window, hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
