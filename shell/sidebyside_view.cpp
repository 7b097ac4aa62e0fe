/*
 * Supplies the side-by-side control with rows made on demand from the alignment of the text
 * results, and tells that control when they change. Drawing goes through row(), which has cell()
 * format each side and then marks the differing words of a changed pair; accessibleText() builds
 * the spoken form from the alignment directly. The free functions bring the alignment up to date
 * first and send SBM_ROWSCHANGED afterwards, since the control may ask for rows as soon as it gets
 * the message.
 */
#include "shell/sidebyside_view.h"

#include "shell/mainwindow_state.h"
#include "shell/program.h"
#include "shell/resultviews.h"
#include "shell/settings.h"

#include <algorithm>

namespace {

using Kind = pm::PairSource::Kind;

// A passed line is drawn like a plain one; only kind_word() tells the two apart, in words.
Kind kind_of(engine::SideKind kind) {
  switch (kind) {
    case engine::SideKind::band:
      return Kind::band;
    case engine::SideKind::passed:
      return Kind::plain;
    case engine::SideKind::equal:
      return Kind::equal;
    case engine::SideKind::deleted:
      return Kind::deleted;
    case engine::SideKind::inserted:
      return Kind::inserted;
  }
  return Kind::plain;
}

// The first `most` bytes of a text, cut before a character of several bytes
// that would not fit whole.
std::string_view cut(std::string_view text, size_t most) {
  // Reading text[most] below is in range because a text of at most `most` bytes has already been
  // returned. With the bytes 61 C3 A9 and `most` 2, text[2] is a continuation byte, so the cut
  // moves back to 1 and leaves just 61.
  if (text.size() <= most) return text;
  size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::vector<pm::PairSource::Span> spans_of(const std::vector<engine::ByteSpan>& spans) {
  std::vector<pm::PairSource::Span> out;
  out.reserve(spans.size());
  for (const engine::ByteSpan& s : spans) out.push_back({s.first, s.count, s.space});
  return out;
}

PCSZ kind_word(engine::SideKind kind) {
  switch (kind) {
    case engine::SideKind::equal:
      return " equal";
    case engine::SideKind::deleted:
      return " deleted";
    case engine::SideKind::inserted:
      return " inserted";
    case engine::SideKind::passed:
      return " passed over";
    case engine::SideKind::band:
      break;
  }
  return "";
}

}  // namespace

pm::PairSource::Cell SideBySideSource::cell(size_t index, const engine::SideLine& side, bool new_side,
                                            unsigned tab_width) const {
  Cell cell;
  cell.kind = kind_of(side.kind);
  // A band has no line behind it, so number, text and moved_to keep their defaults.
  if (side.kind == engine::SideKind::band) return cell;
  // Lines are held from 0 and shown from 1. Widening before the addition keeps the sum from
  // wrapping in a narrower type.
  cell.number = std::uint64_t{side.line} + 1;
  if (side.moved) cell.moved_to = std::uint64_t{side.partner} + 1;
  // The cut comes first, so a huge line is neither converted nor expanded whole. Tabs are expanded
  // last, on the UTF-8 text, and the result may therefore be longer than kMostShownLineBytes.
  cell.text = expand_tabs(shown_in_utf8(std::string(cut(alignment_.text(index, new_side), kMostShownLineBytes)),
                                        alignment_.encoding(index, new_side)),
                          tab_width);
  return cell;
}

pm::PairSource::Row SideBySideSource::row(size_t index) const {
  const engine::AlignedRow aligned = alignment_.row(index);
  const unsigned tab_width = std::min<unsigned>(tab_width_, kTabCntMax);
  Row row;
  Cell& old_cell = row.cells[static_cast<int>(Side::old_file)];
  Cell& new_cell = row.cells[static_cast<int>(Side::new_file)];
  old_cell = cell(index, aligned.old_side, false, tab_width);
  new_cell = cell(index, aligned.new_side, true, tab_width);
  const size_t change = alignment_.change_of_row(index);
  // SIZE_MAX stands for a row outside the changes and must be ruled out before it is used as a
  // change number. For a change over rows 10 to 12, only row 10 gets the flag.
  row.change_starts = change != SIZE_MAX && alignment_.change_first_row(change) == index;
  // Words are compared only where a deleted line faces an inserted one. The cells' finished text
  // is used, not the stored line, so that the spans index what is drawn; a tab expanded afterwards
  // would shift them.
  if (aligned.old_side.kind == engine::SideKind::deleted && aligned.new_side.kind == engine::SideKind::inserted) {
    const engine::LineChanges changes = engine::changed_words(old_cell.text, new_cell.text);
    old_cell.changed = spans_of(changes.old_spans);
    new_cell.changed = spans_of(changes.new_spans);
  }
  return row;
}

pm::PairSource::Changes SideBySideSource::changesAmong(size_t first, size_t last) const {
  const engine::Alignment::Changes found = alignment_.changes_among(first, last);
  Changes changes;
  changes.deleted = found.deleted;
  changes.inserted = found.inserted;
  return changes;
}

// "Old line 12 deleted: text; new line 12 inserted: text", "no line" for a
// band; "Old line 40 deleted, moved to new line 52: text" for a moved line.
std::string SideBySideSource::accessibleText(size_t index) const {
  // More than a screen reader is given of a row: a line of megabytes is not copied whole.
  constexpr size_t kMostSaid = 16 * 1024;
  const engine::AlignedRow aligned = alignment_.row(index);
  auto said = [&](const engine::SideLine& side, bool new_side) {
    std::string text = new_side ? "new " : "Old ";
    if (side.kind == engine::SideKind::band) return text + "no line";
    text += "line " + std::to_string(std::uint64_t{side.line} + 1) + kind_word(side.kind);
    if (side.moved)
      text += (new_side ? ", moved from old line " : ", moved to new line ") + std::to_string(std::uint64_t{side.partner} + 1);
    text += ": ";
    text += cut(alignment_.text(index, new_side), kMostSaid);
    return text;
  };
  return said(aligned.old_side, false) + "; " + said(aligned.new_side, true);
}

size_t SideBySideSource::partnerRow(size_t index, Side side) const {
  return alignment_.partner_row(index, side == Side::new_file);
}

bool side_by_side_shown(const Settings& settings) { return settings.compare_type == CompareType::text && settings.side_by_side; }

HWND result_view(const MainWindow& w, const Settings& settings) {
  if (settings.compare_type == CompareType::hex) return w.hwnd_container;
  return side_by_side_shown(settings) ? w.hwnd_sbs : w.hwnd_lb;
}

namespace {

// WinSendMsg returns only after the control has handled the message. Its first parameter is TRUE
// when the rows were replaced and FALSE for other changes.
void tell_rows_changed(Program& program, engine::Alignment::Update update) {
  if (update == engine::Alignment::Update::none) return;
  const BOOL replaced = update == engine::Alignment::Update::replaced ? TRUE : FALSE;
  WinSendMsg(program.window.hwnd_sbs, SBM_ROWSCHANGED, MPFROMLONG(replaced), 0);
}

}  // namespace

void side_by_side_take_results(Program& program) {
  // While the panes are hidden update() is not called, so new results wait; this has to be called
  // again when the panes come into view.
  if (side_by_side_shown(program.settings)) tell_rows_changed(program, program.results.alignment.update());
}

void side_by_side_results_emptied(Program& program) {
  // What update() returns is passed over: the panes are told of a replacement even if it reports
  // no change.
  program.results.alignment.update();
  tell_rows_changed(program, engine::Alignment::Update::replaced);
}

void side_by_side_copy_compared(Program& program) {
  engine::Alignment& alignment = program.results.alignment;
  if (!alignment.held()) return;
  // The held copy has to go before update(), which can then bring the results in its place.
  alignment.release();
  alignment.update();
  tell_rows_changed(program, engine::Alignment::Update::replaced);
}

void side_by_side_redraw(Program& program) {
  // Redrawing is enough for a new tab width, because row() expands the tabs anew on each call.
  WinInvalidateRect(program.window.hwnd_sbs, nullptr, FALSE);
}
