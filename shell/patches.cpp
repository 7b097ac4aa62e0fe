/*
 * Turns the last finished text comparison into a unified diff, whole into a file or only the
 * selected hunks onto the clipboard. Both commands start from finished_text_run, ask
 * patch_possible before doing any work on the text, and build their request from the PatchSource
 * that patch_source_of_run stored. run::write_unified then hands the patch over in pieces: saving
 * passes them on to a ReplacingFile, while copying gathers them in a string. Copying also collects
 * the selected line numbers first, from the list or from the panes, and uses them to filter the
 * changes.
 */
#include "shell/patches.h"

#include "pm/stddlg.h"
#include "engine/replacingfile.h"
#include "run/unified.h"
#include "shell/menu_items.h"
#include "shell/navigation.h"
#include "shell/program.h"
#include "shell/sidebyside_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Told in two cases: the selection holds no changed line, or the writer produced no patch for it.
constexpr const char* kNoChangeSelected =
    "No selected row holds a change to copy as a patch. Select the rows of the changes first.";

// The last text run, when it has run to its end.
std::optional<size_t> finished_text_run(const Program& program) {
  const engine::TextResults& text = program.results.text;
  // A nonzero ThreadID means a worker is still running, so its results are not taken yet. The test
  // for zero runs keeps the subtraction below from wrapping round.
  if (program.results.run.ThreadID || text.runs() == 0) return std::nullopt;
  const size_t last = text.runs() - 1;
  const engine::TextResults::RunFacts facts = text.run_facts(last);
  if (!facts.ended || !facts.complete) return std::nullopt;
  return last;
}

// The labels come from the names stored for the run, not from the window's fields, which may have
// changed since. `wanted` is left unset here; only copy_as_patch sets it, to pick out changes.
run::UnifiedRequest request_for(const Program& program) {
  const PatchSource& source = program.results.patch_source;
  run::UnifiedRequest request;
  request.old_label = run::unified_label(source.old_name);
  request.new_label = run::unified_label(source.new_name);
  request.leave_out_unreported = source.leave_out_unreported;
  return request;
}

void tell(const Program& program, const std::string& text, PCSZ title, ULONG style) {
  WinMessageBox(HWND_DESKTOP, program.window.hwndmain, text.c_str(), title, 0, MB_OK | style);
}

// The run can be written as a patch; else the person is told why.
bool patch_possible(const Program& program, size_t run, PCSZ title) {
  const run::UnifiedResult possible = run::unified_possible(program.results.text, run);
  if (possible == run::UnifiedResult::written) return true;
  tell(program, run::unified_problem_text(possible), title, MB_WARNING);
  return false;
}

// The name the person chose in the Save As dialog; empty when cancelled.
std::string chosen_name(const Program& program) {
  FILEDLG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  dialog.pszTitle = pszSaveDifferencesTitle;
  const std::string start = program.results.patch_source.old_name + ".patch";
  // The copy takes the terminating null along, hence size() + 1 bytes. A suggested name that does
  // not fit the buffer is left out, and the dialog opens with an empty name.
  if (start.size() < CCHMAXPATH) std::memcpy(dialog.szFullFile, start.c_str(), start.size() + 1);
  WinFileDlg(HWND_DESKTOP, program.window.hwndmain, &dialog);
  if (dialog.lReturn != static_cast<LONG>(DID_OK)) return {};
  return std::string(dialog.szFullFile, strnlen(dialog.szFullFile, CCHMAXPATH));
}

// Whether to write to `name`: a folder is refused, an existing file is
// replaced only when the person says so.
bool may_write(const Program& program, const std::string& name) {
  std::error_code error;
  // The error_code overload reports failure without throwing. A status that cannot be read counts
  // as not existing below, so the save goes ahead and any problem is told from the file itself.
  const auto status = std::filesystem::status(name, error);
  if (std::filesystem::is_directory(status)) {
    tell(program, name + " is a folder. Choose a file name to save the differences to.", pszSaveDifferencesTitle,
         MB_WARNING);
    return false;
  }
  if (!std::filesystem::exists(status)) return true;
  const std::string question = name + " already exists.\nDo you want to replace it?";
  return WinMessageBox(HWND_DESKTOP, program.window.hwndmain, question.c_str(), pszSaveDifferencesTitle, 0,
                       MB_YESNO | MB_WARNING) == MBID_YES;
}

// The lines of each file the selected rows hold as deleted or inserted
// (or passed over), in order, of the last run only.
struct SelectedLines {
  std::vector<std::uint32_t> old_lines, new_lines;

  bool any() const { return !old_lines.empty() || !new_lines.empty(); }
  // A change is taken when at least one selected line falls in its old or its new range, so one
  // selected row brings the whole change. Needs sort() first, since within() searches by halving.
  bool touches(const run::LineChange& change) const {
    return within(old_lines, change.old_first, change.old_count) ||
           within(new_lines, change.new_first, change.new_count);
  }
  void sort() {
    std::sort(old_lines.begin(), old_lines.end());
    std::sort(new_lines.begin(), new_lines.end());
  }

 private:
  static bool within(const std::vector<std::uint32_t>& lines, std::uint32_t first, std::uint32_t count) {
    const auto it = std::lower_bound(lines.begin(), lines.end(), first);
    return it != lines.end() && *it - first < count;
  }
};

template <class Take>
void for_each_selected(HWND view, const Take& take) {
  // ROW_NONE as the start asks for the first selected row, and each row found is the start for the
  // next query. The same value coming back ends the loop, at once when nothing is selected.
  for (auto row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(row), 0)))
    take(row);
}

SelectedLines selected_in_list(const Program& program, size_t run) {
  const engine::TextResults& text = program.results.text;
  const engine::TextResults::RunFacts facts = text.run_facts(run);
  SelectedLines selected;
  for_each_selected(program.window.hwnd_lb, [&](size_t row) {
    // The list holds the reports of every run since the last Refresh, and line numbers of earlier
    // runs may belong to other files. The range is half open: with first_report 40 and end_report
    // 55, rows 40 to 54 count.
    if (row < facts.first_report || row >= facts.end_report) return;
    const engine::TextReport report = text.report(row);
    // Equal rows may be selected too, but add no line.
    if (report.report_kind() == engine::ReportKind::deleted) selected.old_lines.push_back(report.old_line);
    if (report.report_kind() == engine::ReportKind::inserted) selected.new_lines.push_back(report.new_line);
  });
  return selected;
}

SelectedLines selected_in_panes(const Program& program, size_t run) {
  const engine::Alignment& alignment = program.results.alignment;
  SelectedLines selected;
  // Passed lines count as changes here, so that a selection of them is not turned away early.
  // Whether their hunks are written is settled by leave_out_unreported in the request.
  auto changed = [](engine::SideKind kind) {
    return kind == engine::SideKind::deleted || kind == engine::SideKind::inserted ||
           kind == engine::SideKind::passed;
  };
  for_each_selected(program.window.hwnd_sbs, [&](size_t row) {
    if (row >= alignment.rows()) return;
    const engine::AlignedRow aligned = alignment.row(row);
    if (aligned.run != run) return;
    // The sides are judged separately: a row with a deleted line beside an inserted one adds a
    // number to both lists.
    if (changed(aligned.old_side.kind)) selected.old_lines.push_back(aligned.old_side.line);
    if (changed(aligned.new_side.kind)) selected.new_lines.push_back(aligned.new_side.line);
  });
  return selected;
}

void put_on_clipboard(const Program& program, const std::string& text) {
  const HAB hab = program.window.hab;
  if (!WinOpenClipbrd(hab)) {
    tell(program, "The clipboard is in use. Try Copy as Patch again in a moment.", pszCopyAsPatchTitle, MB_WARNING);
    return;
  }
  // The clipboard must be open before it is emptied and filled; emptying it first keeps data in
  // other formats from staying beside the new text.
  WinEmptyClipbrd(hab);
  WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(text.c_str()), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(hab);
}

}  // namespace

void patch_items_enable(Program& program) {
  // The same test the commands make, so the menu agrees with them. The commands still test for
  // themselves, and sound the alarm when there is no finished run.
  const BOOL none = finished_text_run(program) ? FALSE : TRUE;
  disable_item(program.window, IDM_SAVE_DIFFERENCES, none);
  disable_item(program.window, IDM_COPY_AS_PATCH, none);
}

void patch_source_of_run(Program& program) {
  const run::Request& request = program.results.run.session.request();
  // A run of another type leaves the stored names alone, because the text store still holds the
  // earlier text run they belong to.
  if (request.type != CompareType::text) return;
  PatchSource& source = program.results.patch_source;
  source.old_name = request.old_name;
  source.new_name = request.new_name;
  source.leave_out_unreported = request.text.ignore_blank_lines || !request.text.ignore_matching.empty();
}

MRESULT save_differences(Program& program) {
  const std::optional<size_t> run = finished_text_run(program);
  if (!run) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return 0;
  }
  // Asked before the dialog, so that nobody picks a name for a patch that cannot be written.
  if (!patch_possible(program, *run, pszSaveDifferencesTitle)) return 0;
  const std::string name = chosen_name(program);
  if (name.empty() || !may_write(program, name)) return 0;

  // A patch saved over a file of the person's keeps that file's permissions.
  engine::ReplacingFile file(name);
  struct stat replaced;
  // A new name fails stat and is written without attributes to keep; anything but a regular file
  // lends none either.
  if (::stat(name.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) file.keep_attributes_of(replaced);
  // A file that already has a problem gets no pieces. The test after this block reports that
  // problem as well as one met while writing or committing.
  if (file.problem().empty()) {
    run::write_unified(program.results.text, *run, request_for(program),
                       [&file](std::string_view piece) { file.write(piece); });
    file.commit();
  }
  if (!file.problem().empty())
    tell(program, "The differences could not be saved to " + name + ".\n" + file.problem(), pszSaveDifferencesTitle,
         MB_ERROR);
  return 0;
}

MRESULT copy_as_patch(Program& program) {
  const std::optional<size_t> run = finished_text_run(program);
  if (!run) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return 0;
  }
  // Only the view on show is asked, since the hidden one may hold a selection the person cannot
  // see.
  SelectedLines selected =
      side_by_side_shown(program.settings) ? selected_in_panes(program, *run) : selected_in_list(program, *run);
  if (!selected.any()) {
    tell(program, kNoChangeSelected, pszCopyAsPatchTitle, MB_INFORMATION);
    return 0;
  }
  if (!patch_possible(program, *run, pszCopyAsPatchTitle)) return 0;
  // Must come before the writer runs, because it calls touches() through `wanted`.
  selected.sort();
  run::UnifiedRequest request = request_for(program);
  // Holds `selected` by reference, which is sound because write_unified is finished before this
  // function returns.
  request.wanted = [&selected](const run::LineChange& change) { return selected.touches(change); };
  std::string text;
  bool too_long = false;
  const run::UnifiedResult result =
      run::write_unified(program.results.text, *run, request, [&](std::string_view piece) {
        // The callback has no way to stop the writer, so later pieces are dropped. The text passes
        // the limit by no more than the one piece that crossed it.
        if (too_long) return;
        text += piece;
        if (text.size() > kMostCopiedBytes) too_long = true;
      });
  // Tested before the result, which says nothing of the dropped pieces; a patch cut short must not
  // reach the clipboard.
  if (too_long) {
    tell(program,
         "The patch of the selected changes is too long to copy: it would take more than 256 MB. Select fewer "
         "changes, or use File > Save Differences As.",
         pszCopyAsPatchTitle, MB_WARNING);
    return 0;
  }
  if (result != run::UnifiedResult::written) {
    tell(program, kNoChangeSelected, pszCopyAsPatchTitle, MB_INFORMATION);
    return 0;
  }
  put_on_clipboard(program, text);
  return 0;
}
