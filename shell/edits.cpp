#include "shell/edits.h"

#include "shell/mainwindow_state.h"
#include "shell/program.h"
#include "shell/runcontrol.h"
#include "shell/sidebyside_view.h"
#include "shell/statusbar.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSides[] = {0, 1};

const char* side_word(bool new_side) { return new_side ? "new" : "old"; }

bool running(const Program& program) { return program.results.run.ThreadID != 0; }

// A comparison runs, or the rows shown wait for one to end.
bool busy(const Program& program) { return running(program) || program.results.alignment.held(); }

// The frame's own menu: the items are set before the menu was ever opened.
HWND frame_menu(const Program& program) { return WinWindowFromID(program.window.hwndmain, FID_MENU); }

void enable(const Program& program, USHORT id, bool on) {
  WinSendMsg(frame_menu(program), MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
             MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
}

ULONG tell(const Program& program, const std::string& text, PCSZ title, ULONG style) {
  return WinMessageBox(HWND_DESKTOP, program.window.hwndmain, text.c_str(), title, 0, style);
}

// The panes show a whole text comparison, with changes, and no run goes on
// (nor waits to be shown, as after a copy). The last run must be that
// comparison: its request names the files.
bool changes_shown(const Program& program) {
  const engine::TextResults& text = program.results.text;
  if (!side_by_side_shown(program.settings) || busy(program) || text.runs() == 0 ||
      program.results.run.type() != CompareType::text)
    return false;
  const engine::TextResults::RunFacts facts = text.run_facts(text.runs() - 1);
  return facts.ended && facts.complete && program.results.alignment.change_count() > 0;
}

// The changes of the selected rows, by number; without any, the change at the cursor.
std::vector<size_t> chosen_changes(const Program& program) {
  const HWND panes = program.window.hwnd_sbs;
  const engine::Alignment& alignment = program.results.alignment;
  std::vector<size_t> chosen;
  for (auto row = static_cast<size_t>(WinSendMsg(panes, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE;
       row = static_cast<size_t>(WinSendMsg(panes, LM_QUERYSELECTION, static_cast<MPARAM>(row), 0))) {
    const size_t change = alignment.change_of_row(row);
    if (change != SIZE_MAX && (chosen.empty() || chosen.back() != change)) chosen.push_back(change);
  }
  if (chosen.empty()) {
    const size_t change = alignment.change_of_row(static_cast<size_t>(WinSendMsg(panes, LM_QUERYCURSOR, 0, 0)));
    if (change != SIZE_MAX) chosen.push_back(change);
  }
  return chosen;
}

Edits::Seen seen_on_disk(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool utf16(const std::string& bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

// Reads both files for editing: they must be as the comparison read them.
bool start_editing(Program& program) {
  Edits& e = program.edits;
  const ::run::Request& request = program.results.run.session.request();
  const std::string names[2] = {request.old_name, request.new_name};
  engine::PairRead pair = engine::read_pair_for_editing(names[0], names[1]);
  engine::FileRead* read[2] = {&pair.old_file, &pair.new_file};
  for (int side : kSides) {
    const std::string& name = names[side];
    std::string why;
    if (read[side]->problem)
      why = name + ": " + read[side]->problem.reason();
    else if (utf16(*read[side]->bytes))
      why = name + " is a UTF-16 file: changes are taken across in UTF-8 and Latin-1 files only.";
    else if (!e.compared[side].known || e.compared[side].size != read[side]->stamp.size ||
             e.compared[side].modified_ns != read[side]->stamp.modified_ns)
      why = name + " has changed since it was compared. Compare again (F5), then take the changes across.";
    if (!why.empty()) {
      tell(program, "The change could not be taken across.\n" + why, "Copy Change", MB_OK | MB_WARNING);
      return false;
    }
  }
  e.texts = std::make_unique<engine::TextEdits>(pair.old_file.bytes, pair.new_file.bytes);
  for (int side : kSides) {
    e.names[side] = names[side];
    e.read[side] = read[side]->stamp;
  }
  return true;
}

void attach_texts(const Edits& e, ::run::Request& request) {
  request.old_bytes = e.texts->side(false).shared();
  request.new_bytes = e.texts->side(true).shared();
}

void go_back_to_place(Program& program) {
  Edits& e = program.edits;
  const HWND panes = program.window.hwnd_sbs;
  WinSendMsg(panes, SBM_SETTOPROW, static_cast<MPARAM>(e.top_row), 0);
  const size_t rows = static_cast<size_t>(WinSendMsg(panes, LM_QUERYITEMCOUNT, 0, 0));
  if (e.cursor != ROW_NONE && rows > 0)
    WinSendMsg(panes, LM_SETCURSOR, static_cast<MPARAM>(std::min(e.cursor, rows - 1)), 0);
}

// The pair compared again from the edited images; the panes keep their place.
// A copy shows at once and stays until that comparison has ended.
void compare_edited(Program& program) {
  Edits& e = program.edits;
  const HWND panes = program.window.hwnd_sbs;
  e.keep_place = true;
  e.top_row = static_cast<size_t>(WinSendMsg(panes, SBM_QUERYTOPROW, 0, 0));
  e.cursor = static_cast<size_t>(WinSendMsg(panes, LM_QUERYCURSOR, 0, 0));
  ::run::Request request = program.results.run.session.request();
  attach_texts(e, request);
  // The runs before showed the files as they were: only the new state is kept.
  run_clear_text_results(program);
  // A run that could not start leaves nothing to wait for; one that has
  // started (and may have ended already) gives the rows shown way at its end.
  if (!run_request(program, request)) side_by_side_copy_compared(program);
  if (program.results.alignment.held()) go_back_to_place(program);
  edits_show_state(program);
}

// The states of the edited images whose rows are kept at most: a few undos
// and redos back and forth; and the most memory one state's rows may take
// (about 70,000 changes), beyond which an undo waits for its comparison.
constexpr size_t kMostRowsShown = 8;
constexpr size_t kMostRowsShownBytes = size_t{8} << 20;

// The panes show the whole comparison of the edited images as they stand:
// those rows are kept for this state.
void keep_rows_shown(Program& program) {
  Edits& e = program.edits;
  const engine::TextResults& text = program.results.text;
  const engine::Alignment& alignment = program.results.alignment;
  if (!e.texts || !side_by_side_shown(program.settings) || busy(program) || text.runs() == 0) return;
  const engine::TextResults::RunFacts facts = text.run_facts(text.runs() - 1);
  if (!facts.ended || !facts.complete) return;
  const size_t done = e.texts->steps_done();
  engine::Alignment::Kept rows = alignment.kept();
  if (rows.bytes() > kMostRowsShownBytes) return;
  e.rows_shown[done] = std::move(rows);
  const auto steps_from_here = [done](size_t state) { return state > done ? state - done : done - state; };
  while (e.rows_shown.size() > kMostRowsShown) {
    auto first = e.rows_shown.begin(), last = std::prev(e.rows_shown.end());
    e.rows_shown.erase(steps_from_here(first->first) > steps_from_here(last->first) ? first : last);
  }
}

// After an undo or a redo: the rows kept for the state come back at once.
void show_rows_kept(Program& program) {
  Edits& e = program.edits;
  auto kept = e.rows_shown.find(e.texts->steps_done());
  if (kept != e.rows_shown.end() && side_by_side_shown(program.settings))
    program.results.alignment.show_kept(kept->second, *e.texts);
}

MRESULT copy_across(Program& program, engine::CopyDirection direction) {
  if (!changes_shown(program)) return 0;
  const std::vector<size_t> chosen = chosen_changes(program);
  if (chosen.empty()) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return 0;
  }
  if (!program.edits.texts && !start_editing(program)) return 0;
  engine::Alignment& alignment = program.results.alignment;
  std::vector<engine::ChangeLines> changes;
  for (size_t change : chosen) changes.push_back(alignment.change_lines(change));
  keep_rows_shown(program);
  // A new step ends what could be redone.
  Edits& e = program.edits;
  e.rows_shown.erase(e.rows_shown.upper_bound(e.texts->steps_done()), e.rows_shown.end());
  e.texts->copy(changes, direction);
  alignment.take_copy(chosen, direction, *program.edits.texts);
  compare_edited(program);
  return 0;
}

MRESULT undo_or_redo(Program& program, bool undo) {
  Edits& e = program.edits;
  if (!e.texts || busy(program) || !(undo ? e.texts->can_undo() : e.texts->can_redo())) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return 0;
  }
  keep_rows_shown(program);
  if (undo)
    e.texts->undo();
  else
    e.texts->redo();
  show_rows_kept(program);
  compare_edited(program);
  return 0;
}

// Writes one side's edited image over its file, asking first when someone
// changed the file since it was read. False when it was not saved.
bool save_side(Program& program, bool new_side) {
  Edits& e = program.edits;
  if (!e.unsaved(new_side)) return true;
  const int side = new_side ? 1 : 0;
  const std::string& name = e.names[side];
  if (engine::changed_on_disk(name, e.read[side]) &&
      tell(program,
           name + " has changed on disk since it was read.\nSave the edited " + side_word(new_side) +
               " file over it? What changed on disk is then lost.",
           "Save", MB_YESNO | MB_ICONQUESTION) != MBID_YES)
    return false;
  const engine::SaveOutcome outcome = engine::save_safely(name, e.texts->side(new_side).bytes());
  if (!outcome.saved) {
    tell(program, name + " was not saved; the file is as it was and your edits are kept.\n" + outcome.reason,
         "Save Error", MB_OK | MB_ERROR);
    return false;
  }
  e.read[side] = outcome.stamp;
  e.texts->saved(new_side);
  return true;
}

MRESULT save(Program& program, bool old_side, bool new_side) {
  if (old_side) save_side(program, false);
  if (new_side) save_side(program, true);
  edits_show_state(program);
  return 0;
}

std::string unsaved_files(const Edits& e) {
  if (e.unsaved(false) && e.unsaved(true)) return "Both files have";
  return std::string("The ") + side_word(e.unsaved(true)) + " file (" + e.names[e.unsaved(true) ? 1 : 0] + ") has";
}

void let_go(Program& program) {
  side_by_side_copy_compared(program);
  program.edits.texts.reset();
  program.edits.rows_shown.clear();
  for (engine::DiskStamp& read : program.edits.read) read = {};
  program.edits.keep_place = false;
  edits_show_state(program);
}

}  // namespace

MRESULT edit_command(Program& program, USHORT id) {
  switch (id) {
    case IDM_COPY_TO_RIGHT:
      return copy_across(program, engine::CopyDirection::to_right);
    case IDM_COPY_TO_LEFT:
      return copy_across(program, engine::CopyDirection::to_left);
    case IDM_UNDO:
      return undo_or_redo(program, true);
    case IDM_REDO:
      return undo_or_redo(program, false);
    case IDM_SAVE:
      return save(program, true, true);
    case IDM_SAVE_OLD:
      return save(program, true, false);
    case IDM_SAVE_NEW:
      return save(program, false, true);
    default:
      return 0;
  }
}

bool edits_settled(Program& program, const std::string& doing) {
  Edits& e = program.edits;
  if (e.any_unsaved()) {
    const ULONG answer = tell(program, unsaved_files(e) + " unsaved edits. Save them before " + doing + "?",
                              "Unsaved Edits", MB_SAVEDISCARDCANCEL | MB_ICONQUESTION);
    if (answer == MBID_SAVE) {
      save(program, true, true);
      if (e.any_unsaved()) return false;
    } else if (answer != MBID_DISCARD) {
      return false;
    }
  }
  if (e.texts) let_go(program);
  return true;
}

bool edits_take_request(Program& program, ::run::Request& request) {
  Edits& e = program.edits;
  if (e.texts && request.type == CompareType::text && request.old_name == e.names[0] &&
      request.new_name == e.names[1]) {
    e.rows_shown.clear();
    attach_texts(e, request);
    return true;
  }
  const bool same_files = request.old_name == e.names[0] && request.new_name == e.names[1];
  if (e.texts && !edits_settled(program, same_files ? "comparing the files on disk" : "comparing other files"))
    return false;
  e.compared[0] = seen_on_disk(request.old_name);
  e.compared[1] = seen_on_disk(request.new_name);
  return true;
}

void edits_run_ended(Program& program) {
  Edits& e = program.edits;
  if (e.keep_place) {
    e.keep_place = false;
    go_back_to_place(program);
  }
  edits_show_state(program);
}

void edits_show_state(Program& program) {
  const Edits& e = program.edits;
  const bool idle = !busy(program);
  const bool copy = changes_shown(program);
  enable(program, IDM_COPY_TO_RIGHT, copy);
  enable(program, IDM_COPY_TO_LEFT, copy);
  enable(program, IDM_UNDO, idle && e.texts && e.texts->can_undo());
  enable(program, IDM_REDO, idle && e.texts && e.texts->can_redo());
  enable(program, IDM_SAVE, e.any_unsaved());
  enable(program, IDM_SAVE_OLD, e.unsaved(false));
  enable(program, IDM_SAVE_NEW, e.unsaved(true));
  WinSetWindowText(program.window.hwnd_oldgb, e.unsaved(false) ? "Old File (modified)" : "Old File");
  WinSetWindowText(program.window.hwnd_newgb, e.unsaved(true) ? "New File (modified)" : "New File");
  status_edits_changed(program);
}
