#include "shell/navigation.h"

#include "pm/container.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/sidebyside_view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <functional>
#include <new>
#include <vector>

namespace {

// Rows read from the store at a time.
constexpr size_t kBlock = 4096;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Reads up to count rows from index from into out; the number read.
template <class Row>
using RowReader = std::function<size_t(size_t from, Row* out, size_t count)>;
// Whether row starts a difference, given the row before it (null for the first).
template <class Row>
using StartTest = bool (*)(const Row* before, const Row& row);

template <class Row>
size_t next_start(const RowReader<Row>& read, StartTest<Row> starts, size_t after, size_t rows) {
  std::vector<Row> block(kBlock + 1);
  size_t at = after == ROW_NONE ? 0 : after + 1;
  while (at < rows) {
    // The block begins with the row before `at`, when there is one.
    const size_t base = at > 0 ? at - 1 : 0;
    const size_t got = read(base, block.data(), std::min(rows, at + kBlock) - base);
    if (got <= at - base) break;
    for (size_t k = at - base; k < got; ++k)
      if (starts(k > 0 ? &block[k - 1] : nullptr, block[k])) return base + k;
    at = base + got;
  }
  return ROW_NONE;
}

template <class Row>
size_t previous_start(const RowReader<Row>& read, StartTest<Row> starts, size_t before, size_t rows) {
  std::vector<Row> block(kBlock + 1);
  size_t end = std::min(before, rows);
  while (end > 0) {
    const size_t low = end > kBlock ? end - kBlock : 0;
    const size_t base = low > 0 ? low - 1 : 0;
    const size_t got = read(base, block.data(), end - base);
    for (size_t k = std::min(got, end - base); k-- > low - base;)
      if (starts(k > 0 ? &block[k - 1] : nullptr, block[k])) return base + k;
    end = low;
  }
  return ROW_NONE;
}

bool starts_text_difference(const engine::TextReport* before, const engine::TextReport& report) {
  if (report.report_kind() == engine::ReportKind::equal) return false;
  if (!before || before->report_kind() == engine::ReportKind::equal) return true;
  // Within one difference each report moves one line on in one of the files.
  return std::uint64_t{before->old_line} + before->new_line + 1 != std::uint64_t{report.old_line} + report.new_line;
}

bool starts_hex_difference(const engine::HexRow* before, const engine::HexRow& row) {
  if (!row.differs()) return false;
  return !before || !before->differs() || before->row + 1 != row.row;
}

RowReader<engine::TextReport> text_reader(const engine::TextResults& results) {
  return [&results](size_t from, engine::TextReport* out, size_t count) { return results.reports(from, out, count); };
}

RowReader<engine::HexRow> hex_reader(const engine::HexResults& results) {
  return [&results](size_t from, engine::HexRow* out, size_t count) { return results.rows(from, out, count); };
}

// ASCII letters fold to lower case; other bytes stay.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A text looked for in any case of its letters (Boyer-Moore-Horspool on folded bytes).
class FoldedSearch {
 public:
  explicit FoldedSearch(const std::string& text) : needle_(text) {
    std::transform(needle_.begin(), needle_.end(), needle_.begin(), fold);
    skip_.fill(needle_.size());
    for (size_t k = 0; k + 1 < needle_.size(); ++k)
      skip_[static_cast<unsigned char>(needle_[k])] = needle_.size() - 1 - k;
  }
  size_t size() const { return needle_.size(); }
  bool in(const char* text, size_t length) const {
    const size_t n = needle_.size();
    for (size_t i = 0; n && i + n <= length; i += skip_[static_cast<unsigned char>(fold(text[i + n - 1]))]) {
      size_t j = n;
      while (j > 0 && fold(text[i + j - 1]) == needle_[j - 1]) --j;
      if (j == 0) return true;
    }
    return false;
  }
  bool in(const std::string& text) const { return in(text.data(), text.size()); }

 private:
  std::string needle_;
  std::array<size_t, 256> skip_;
};

// Whether a report's shown text ("Del(#0012) " or "0012/0013 ", the line up
// to its end mark, a space) holds the text, without building the whole of it
// for every row: the line alone, then only the edges where the text could
// reach into the number in front or the space behind.
bool report_holds(const FoldedSearch& search, const engine::TextReport& report, const char* line, std::string& edge) {
  size_t length = std::strlen(line);
  if (length && line[length - 1] == '\r') --length;
  if (search.in(line, length)) return true;
  const size_t reach = std::min(length, search.size() - 1);
  edge.clear();
  engine::append_text_report(edge, report, "");
  edge.pop_back();  // the space behind the empty line
  edge.append(line, reach);
  if (reach == length) edge += ' ';
  if (search.in(edge)) return true;
  edge.assign(line + length - reach, reach);
  edge += ' ';
  return search.in(edge);
}

// The first of rows [from, to) whose shown text holds the text.
size_t find_text_in(const engine::TextResults& results, const FoldedSearch& search, size_t from, size_t to) {
  std::vector<engine::TextReport> reports(kBlock);
  std::vector<const char*> lines(kBlock);
  std::string edge;
  for (size_t at = from; at < to;) {
    const size_t got = results.report_lines(at, reports.data(), lines.data(), std::min(kBlock, to - at));
    for (size_t k = 0; k < got; ++k)
      if (report_holds(search, reports[k], lines[k], edge)) return at + k;
    if (got == 0) break;
    at += got;
  }
  return ROW_NONE;
}

size_t find_hex_in(const engine::HexResults& results, const FoldedSearch& search, size_t from, size_t to) {
  std::vector<engine::HexRow> rows(kBlock);
  std::string shown;
  for (size_t at = from; at < to;) {
    const size_t got = results.rows(at, rows.data(), std::min(kBlock, to - at));
    for (size_t k = 0; k < got; ++k) {
      shown.clear();
      append_hex_row_line(shown, rows[k]);
      if (search.in(shown)) return at + k;
    }
    if (got == 0) break;
    at += got;
  }
  return ROW_NONE;
}

// The first of rows [from, to) whose old or new line holds the text.
size_t find_pair_in(const engine::Alignment& alignment, const FoldedSearch& search, size_t from, size_t to) {
  for (size_t row = from; row < to; ++row)
    for (bool new_side : {false, true}) {
      const std::string_view line = alignment.text(row, new_side);
      if (search.in(line.data(), line.size())) return row;
    }
  return ROW_NONE;
}

// One side of a copied side-by-side row: the line's number, a space and its text.
void append_pair_side(std::string& out, const engine::Alignment& alignment, size_t row, const engine::SideLine& side,
                      bool new_side) {
  if (side.kind == engine::SideKind::band) return;
  out += std::to_string(std::uint64_t{side.line} + 1);
  out += ' ';
  out += alignment.text(row, new_side);
}

// From the row after `after` to the end, then from the start up to it.
template <class Find>
size_t find_wrapping(const Find& find_in_rows, size_t after, size_t rows) {
  const size_t start = after == ROW_NONE || after >= rows ? 0 : after + 1;
  const size_t found = find_in_rows(start, rows);
  return found != ROW_NONE ? found : find_in_rows(0, start);
}

// Each byte as two digits, 16 pairs separated by spaces, blanks where the
// file has no byte; then each byte as its character. Returns the end.
char* put_hex_bytes(char* at, const unsigned char* bytes, unsigned count) {
  for (unsigned i = 0; i < 16; ++i) {
    if (i) *at++ = ' ';
    *at++ = i < count ? kHexDigits[bytes[i] >> 4] : ' ';
    *at++ = i < count ? kHexDigits[bytes[i] & 0x0F] : ' ';
  }
  return at;
}

char* put_characters(char* at, const unsigned char* bytes, unsigned count) {
  for (unsigned i = 0; i < count && i < 16; ++i)
    *at++ = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : ' ';
  return at;
}

}  // namespace

size_t next_text_difference(const engine::TextResults& results, size_t after, size_t rows) {
  return next_start<engine::TextReport>(text_reader(results), starts_text_difference, after, rows);
}

size_t previous_text_difference(const engine::TextResults& results, size_t before, size_t rows) {
  return previous_start<engine::TextReport>(text_reader(results), starts_text_difference, before, rows);
}

size_t next_hex_difference(const engine::HexResults& results, size_t after, size_t rows) {
  return next_start<engine::HexRow>(hex_reader(results), starts_hex_difference, after, rows);
}

size_t previous_hex_difference(const engine::HexResults& results, size_t before, size_t rows) {
  return previous_start<engine::HexRow>(hex_reader(results), starts_hex_difference, before, rows);
}

size_t hex_row_at_offset(const engine::HexResults& results, std::uint64_t offset, size_t rows) {
  const std::uint64_t target = offset / 16;
  std::vector<engine::HexRow> block(kBlock);
  size_t nearest = ROW_NONE;
  std::uint64_t nearest_row = 0;
  for (size_t at = 0; at < rows;) {
    const size_t got = results.rows(at, block.data(), std::min(kBlock, rows - at));
    for (size_t k = 0; k < got; ++k) {
      const std::uint64_t row = block[k].row;
      if (row == target) return at + k;
      if (row > target && (nearest == ROW_NONE || row < nearest_row)) {
        nearest = at + k;
        nearest_row = row;
      }
    }
    if (got == 0) break;
    at += got;
  }
  return nearest;
}

size_t find_text_row(const engine::TextResults& results, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return ROW_NONE;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_text_in(results, search, from, to); }, after, rows);
}

size_t find_hex_row(const engine::HexResults& results, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return ROW_NONE;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_hex_in(results, search, from, to); }, after, rows);
}

size_t find_pair_row(const engine::Alignment& alignment, const std::string& text, size_t after, size_t rows) {
  if (text.empty()) return ROW_NONE;
  const FoldedSearch search(text);
  return find_wrapping([&](size_t from, size_t to) { return find_pair_in(alignment, search, from, to); }, after,
                       rows);
}

void append_hex_row_line(std::string& out, const engine::HexRow& row) {
  // 16 offset digits at most, two sides of 47 digits and 16 characters, four tabs.
  char line[16 + 2 * (47 + 16) + 4];
  char* at = line;
  // The offset as at least six hex digits, as the view shows it.
  char digits[16];
  int n = 0;
  for (std::uint64_t offset = row.offset(); offset || n < 6; offset >>= 4) digits[n++] = kHexDigits[offset & 0x0F];
  while (n) *at++ = digits[--n];
  *at++ = '\t';
  at = put_hex_bytes(at, row.old_bytes, row.old_count);
  *at++ = '\t';
  at = put_characters(at, row.old_bytes, row.old_count);
  *at++ = '\t';
  at = put_hex_bytes(at, row.new_bytes, row.new_count);
  *at++ = '\t';
  at = put_characters(at, row.new_bytes, row.new_count);
  out.append(line, static_cast<size_t>(at - line));
}

bool selected_rows_text(HWND view, bool hex, const engine::TextResults& text, const engine::HexResults& hex_results,
                        std::string& out) {
  const ULONG query = hex ? CM_QUERYSELECTION : LM_QUERYSELECTION;
  engine::TextReport report;
  const char* line = nullptr;
  engine::HexRow hex_row;
  for (auto row = static_cast<size_t>(WinSendMsg(view, query, static_cast<MPARAM>(ROW_NONE), 0)); row != ROW_NONE;
       row = static_cast<size_t>(WinSendMsg(view, query, static_cast<MPARAM>(row), 0))) {
    if (hex) {
      if (hex_results.rows(row, &hex_row, 1) == 1) append_hex_row_line(out, hex_row);
    } else if (text.report_lines(row, &report, &line, 1) == 1) {
      engine::append_text_report(out, report, line);
    }
    out += '\n';
    if (out.size() > kMostCopiedBytes) return false;
  }
  return true;
}

bool selected_pair_rows_text(HWND view, const engine::Alignment& alignment, std::string& out) {
  const size_t rows = alignment.rows();
  for (auto row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(ROW_NONE), 0));
       row != ROW_NONE; row = static_cast<size_t>(WinSendMsg(view, LM_QUERYSELECTION, static_cast<MPARAM>(row), 0))) {
    if (row < rows) {
      const engine::AlignedRow aligned = alignment.row(row);
      append_pair_side(out, alignment, row, aligned.old_side, false);
      out += '\t';
      append_pair_side(out, alignment, row, aligned.new_side, true);
    }
    out += '\n';
    if (out.size() > kMostCopiedBytes) return false;
  }
  return true;
}

bool parse_offset(const std::string& typed, std::uint64_t& offset) {
  size_t first = typed.find_first_not_of(' ');
  size_t last = typed.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  std::string digits = typed.substr(first, last - first + 1);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
  if (digits.empty() || digits.size() > 16) return false;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, offset, 16);
  return error == std::errc() && stop == end;
}

namespace {

// The result view of the selected type: the hex container, the side-by-side
// panes when chosen for text, or the text list box (which the checksum type
// also leaves in the result area). The panes take the list box's messages.
struct ActiveView {
  HWND hwnd;
  bool hex;
  bool pair;
  ULONG select_msg, query_msg, cursor_msg;
};

ActiveView active_view(const Program& program) {
  if (program.settings.do_hex_compare)
    return {program.window.hwnd_container, true, false, CM_SELECTROW, CM_QUERYSELECTION, CM_QUERYCURSOR};
  const bool pair = side_by_side_shown(program.settings);
  return {pair ? program.window.hwnd_sbs : program.window.hwnd_lb, false, pair, LM_SELECTITEM, LM_QUERYSELECTION,
          LM_QUERYCURSOR};
}

size_t rows_shown(const Program& program, const ActiveView& view) {
  if (view.pair) return program.results.alignment.rows();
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

// Selects the row alone; the view scrolls to show it.
void go_to_row(const ActiveView& view, size_t row) {
  WinSendMsg(view.hwnd, view.select_msg, static_cast<MPARAM>(ROW_NONE), FALSE);
  WinSendMsg(view.hwnd, view.select_msg, static_cast<MPARAM>(row), TRUE);
}

void tell(const Program& program, const std::string& text, PCSZ title, ULONG style) {
  WinMessageBox(HWND_DESKTOP, program.window.hwndmain, text.c_str(), title, 0, MB_OK | style);
}

// The next change's first row, among the rows there are.
size_t next_pair_change(const engine::Alignment& alignment, size_t after, size_t rows) {
  const size_t row = alignment.next_change(after);
  return row < rows ? row : ROW_NONE;
}

void next_difference(const Program& program, bool forward) {
  const ActiveView view = active_view(program);
  const size_t rows = rows_shown(program, view);
  const size_t from = current_row(view);
  size_t row;
  if (view.pair)
    row = forward ? next_pair_change(program.results.alignment, from, rows)
                  : program.results.alignment.previous_change(from == ROW_NONE ? rows : from);
  else if (view.hex)
    row = forward ? next_hex_difference(program.results.hex, from, rows)
                  : previous_hex_difference(program.results.hex, from == ROW_NONE ? rows : from, rows);
  else
    row = forward ? next_text_difference(program.results.text, from, rows)
                  : previous_text_difference(program.results.text, from == ROW_NONE ? rows : from, rows);
  // At either end nothing moves; the warning sound says why.
  if (row == ROW_NONE)
    WinAlarm(HWND_DESKTOP, WA_WARNING);
  else
    go_to_row(view, row);
}

void go_to_offset(Program& program) {
  const ActiveView view = active_view(program);
  if (!view.hex) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  if (WinDlgBox(HWND_DESKTOP, program.window.hwndmain, dlgproc_goto_offset, 0, IDD_GOTO_OFFSET, &program.view) !=
      DID_OK)
    return;
  const size_t row = hex_row_at_offset(program.results.hex, program.view.offset, rows_shown(program, view));
  if (row == ROW_NONE)
    tell(program, "No reported row lies at or after offset " + program.view.offset_text + ".", "Go to Offset",
         MB_INFORMATION);
  else
    go_to_row(view, row);
}

void find_again(Program& program) {
  const ActiveView view = active_view(program);
  const std::string& text = program.view.find_text;
  const size_t rows = rows_shown(program, view), from = current_row(view);
  const size_t row = view.pair  ? find_pair_row(program.results.alignment, text, from, rows)
                     : view.hex ? find_hex_row(program.results.hex, text, from, rows)
                                : find_text_row(program.results.text, text, from, rows);
  if (row == ROW_NONE)
    tell(program, "\"" + text + "\" was not found in the results.", "Find", MB_INFORMATION);
  else
    go_to_row(view, row);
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
  std::string text;
  try {
    const Results& all = program.results;
    const bool fits = view.pair ? selected_pair_rows_text(view.hwnd, all.alignment, text)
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

MRESULT dlgproc_goto_offset(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return entry_dialog(hwnd, msg, mp1, mp2, IDC_OFFSET_ENTRY, kOffsetTextLimit, IDC_OFFSET_OKAY,
                      &ViewState::offset_text, [hwnd](ViewState& state, const std::string& typed) {
                        return take_offset(hwnd, state, typed);
                      });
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
      next_difference(program, true);
      break;
    case IDM_PREVIOUS_DIFFERENCE:
      next_difference(program, false);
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
