// Taking changes across in the side-by-side panes, undoing and redoing it,
// and saving the edited files: the window's side of the edited images. After
// every edit the pair is compared again from the edited images, so the panes
// and the status bar show the files as they now stand.
#pragma once

#include "engine/savefile.h"
#include "engine/sidebyside.h"
#include "engine/textedits.h"
#include "pm/pm.h"
#include "run/comparison.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct Program;

// Menu item ids of the Edit menu.
constexpr USHORT IDM_EDIT = 430;
constexpr USHORT IDM_COPY_TO_RIGHT = 431;
constexpr USHORT IDM_COPY_TO_LEFT = 432;
constexpr USHORT IDM_UNDO = 433;
constexpr USHORT IDM_REDO = 434;
constexpr USHORT IDM_SAVE = 435;
constexpr USHORT IDM_SAVE_OLD = 436;
constexpr USHORT IDM_SAVE_NEW = 437;

// The edited images of the compared pair, once a change has been taken across.
struct Edits {
  std::unique_ptr<engine::TextEdits> texts;  // null before the first copy
  std::string names[2];                      // the files the edits belong to, as given
  // Each file as read for editing, or as last saved; until a save needs its
  // SHA-256, a file read holds its bytes as read (shared with its side's
  // edited image while that side has no edits).
  engine::DiskStamp read[2];
  // Each file's size and time when the last comparison of the files began: a
  // copy acts on the lines the panes show, so the file must be as it was then.
  struct Seen {
    bool known = false;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
  } compared[2];
  // The rows the panes showed for states of the edited images (by the steps
  // in force then), shown again at once when an undo or redo comes back to
  // one; the comparison that follows checks them. Only comparisons of edits
  // keep them: any other run may have other options.
  std::map<size_t, engine::Alignment::Kept> rows_shown;
  // The panes' place before an edit's comparison, given back at its end.
  bool keep_place = false;
  size_t top_row = 0, cursor = 0;

  bool unsaved(bool new_side) const { return texts && texts->modified(new_side); }
  bool any_unsaved() const { return unsaved(false) || unsaved(true); }
};

// Copy to Right, Copy to Left, Undo, Redo, Save, Save Old File and Save New File.
MRESULT edit_command(Program& program, USHORT id);
// A comparison is about to start: when it compares the edited pair again the
// edited images stand in for their files. When it compares other files, or
// another type, while edits are unsaved, asks to save or discard them first;
// false when the person cancels (nothing then changes).
bool edits_take_request(Program& program, ::run::Request& request);
// Before something that would lose unsaved edits (`doing`: "closing the
// window"): asks to save, discard or cancel; false for cancel, or when a save
// failed. Saved or discarded, the edits are let go.
bool edits_settled(Program& program, const std::string& doing);
// A run ended: after an edit the panes go back to their place; the items and
// the marks follow.
void edits_run_ended(Program& program);
// The Edit menu's items enabled where they can act, and the group box of each
// file with unsaved edits marked "(modified)".
void edits_show_state(Program& program);
