/*
 * Answers what the result views ask about a row: its cell texts, its kind, which bytes differ or
 * are absent, and the sentence for a screen reader. The row sources read the result stores on
 * demand, and only AlignedRowSource keeps something back, the bytes of one row. Text lines are
 * brought to UTF-8 first and have their tabs expanded after, because the tab columns are counted
 * in UTF-8 characters. attach_result_views gives the controls pointers to sources inside Program,
 * which must therefore outlive their use.
 */
#include "shell/resultviews.h"

#include "pm/container.h"
#include "run/format.h"
#include "shell/mainwindow_state.h"
#include "shell/program.h"
#include "shell/results.h"
#include "shell/settings.h"

#include <algorithm>
#include <cstdio>

std::string expand_tabs(std::string_view text, unsigned width) {
  // A width of 0 means tabs are left as they are; it also keeps the remainder below from dividing
  // by zero.
  if (width == 0 || text.find('\t') == std::string_view::npos) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + 8 * width);
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      // Fills up to the next tab stop, at least one space: with width 8, a tab at column 3 gives 5
      // spaces and one at column 8 gives 8.
      const size_t spaces = width - column % width;
      shown.append(spaces, ' ');
      column += spaces;
      continue;
    }
    shown += c;
    // UTF-8 continuation bytes (10xxxxxx) take no column of their own, so a two-byte letter moves
    // the next tab stop by one, not two.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
  }
  return shown;
}

std::string shown_in_utf8(std::string text, engine::Encoding encoding) {
  if (encoding != engine::Encoding::latin1) return text;
  std::string shown;
  shown.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      shown += c;
    } else {
      // Latin-1 codes equal the Unicode code points, so two bytes are enough: 0xE9 becomes 0xC3
      // 0xA9, from its top two bits and its low six.
      shown += static_cast<char>(0xC0 | (byte >> 6));
      shown += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return shown;
}

// The report's number part ("Del(#0012) ", "0012/0013 ") ends at its first
// space; the line's text follows. A stored width above what the dialog offers
// is taken as the dialog's largest.
std::string TextRowSource::rowText(size_t row, size_t column) const {
  // The list has a single column. This is the report as stored; shownText makes the form that is
  // drawn.
  return column == 0 ? results_.text(row) : std::string();
}

std::string TextRowSource::shownText(size_t row, size_t column) const {
  std::string report = rowText(row, column);
  if (!report.empty()) report = shown_in_utf8(std::move(report), results_.encoding(row));
  const unsigned width = std::min<unsigned>(tab_width_, kTabCntMax);
  if (width == 0 || report.empty()) return report;
  // Tab stops count from the line's own first character, so a longer number part does not shift
  // them. Without a space, npos + 1 wraps to 0 and the whole report is expanded.
  const size_t text_start = report.find(' ') + 1;
  return report.substr(0, text_start) + expand_tabs(std::string_view(report).substr(text_start), width);
}

pm::RowSource::Kind TextRowSource::rowKind(size_t row) const {
  switch (results_.report(row).report_kind()) {
    case engine::ReportKind::deleted:
      return Kind::deleted;
    case engine::ReportKind::inserted:
      return Kind::inserted;
    case engine::ReportKind::equal:
      return Kind::equal;
  }
  // Reached only by a kind the switch does not name.
  return Kind::plain;
}

std::string TextRowSource::accessibleText(size_t row) const {
  const engine::TextReport report = results_.report(row);
  std::string said;
  switch (report.report_kind()) {
    case engine::ReportKind::deleted:
      said = "Deleted line " + std::to_string(report.old_line);
      break;
    case engine::ReportKind::inserted:
      said = "Inserted line " + std::to_string(report.new_line);
      break;
    case engine::ReportKind::equal:
      said = "Equal lines " + std::to_string(report.old_line) + " and " + std::to_string(report.new_line);
      break;
  }
  // More than a screen reader is given of a row: a line of megabytes is not copied whole.
  constexpr size_t kMostSaid = 16 * 1024;
  return said + ": " + results_.line_text(row, kMostSaid);
}

namespace {

// A hex row's five cells, from the left.
std::string cell_of(const run::HexRowTexts& texts, size_t column) {
  switch (column) {
    case 0:
      return texts.offset;
    case 1:
      return texts.old_hex;
    case 2:
      return texts.old_data;
    case 3:
      return texts.new_hex;
    case 4:
      return texts.new_data;
    default:
      return {};
  }
}

}  // namespace

std::string HexRowSource::rowText(size_t row, size_t column) const {
  // All five texts are made for each cell asked for, and one is kept.
  run::HexRowTexts texts = run::format_hex_row(results_.row(row));
  return cell_of(texts, column);
}

const run::AlignedResults::RowBytes& AlignedRowSource::bytes(size_t row) const {
  // A row is drawn a column at a time; its bytes are read once.
  if (row != cached_row_) {
    // The reference handed out shows this row only until another row is asked for, which
    // overwrites it.
    cached_ = results_.row_bytes(row);
    cached_row_ = row;
  }
  return cached_;
}

std::string AlignedRowSource::rowText(size_t row, size_t column) const {
  if (row >= results_.rows()) return {};
  const auto& b = bytes(row);
  // Gives the index of the difference the row belongs to and the row's place within it.
  const auto [index, within] = results_.locate(row);
  run::HexRowTexts texts = run::format_aligned_row(results_.difference_at(index), within, b.old_bytes, b.old_count,
                                                   b.new_bytes, b.new_count);
  return cell_of(texts, column);
}

// A byte differs where the other side has none or another.
std::uint16_t AlignedRowSource::differingBytes(size_t row) const {
  const auto& b = bytes(row);
  std::uint16_t mask = 0;
  // Bit i stands for byte i. The counts are tested first, so bytes past the end of the shorter
  // side are not compared: with 8 old and 6 new bytes, bits 6 and 7 are set whatever the old bytes
  // hold.
  for (unsigned i = 0; i < std::max(b.old_count, b.new_count); ++i)
    if (i >= b.old_count || i >= b.new_count || b.old_bytes[i] != b.new_bytes[i]) mask |= std::uint16_t(1u << i);
  return mask;
}

std::uint16_t AlignedRowSource::gapBytes(size_t row, size_t column) const {
  if (row >= results_.rows() || !showsBytes(column)) return 0;
  const auto& b = bytes(row);
  // Columns 1 and 2 show the old bytes, 3 and 4 the new.
  const bool old_side = column <= 2;
  const unsigned has = old_side ? b.old_count : b.new_count, other = old_side ? b.new_count : b.old_count;
  std::uint16_t mask = 0;
  // Marks the places only the other side fills. With 5 old and 8 new bytes, the old columns get
  // bits 5 to 7 (0xE0); for the new columns the loop does not run and the mask is 0.
  for (unsigned i = has; i < other; ++i) mask |= std::uint16_t(1u << i);
  return mask;
}

std::string AlignedRowSource::accessibleText(size_t row) const {
  if (row >= results_.rows()) return {};
  // Describes the whole difference and not the single row, so all rows of one difference read the
  // same.
  const engine::AlignedDifference& d = results_.difference_at(results_.locate(row).first);
  const char* kind = d.insertion() ? "Inserted" : d.deletion() ? "Deleted" : "Changed";
  // Room enough: two offsets of 16 digits and the longest kind make 74 characters.
  char text[96];
  std::snprintf(text, sizeof text, "%s bytes at old offset %6.6llX, new offset %6.6llX", kind,
                static_cast<unsigned long long>(d.old_offset), static_cast<unsigned long long>(d.new_offset));
  return text;
}

void attach_result_views(Program& program) {
  WinSendMsg(program.window.hwnd_lb, LM_SETROWSOURCE, MPFROMP(&program.text_rows), 0);
  // The container starts on the plain hex rows; aligned_rows is not attached here.
  WinSendMsg(program.window.hwnd_container, CM_SETROWSOURCE, MPFROMP(&program.hex_rows), 0);
  WinSendMsg(program.window.hwnd_sbs, SBM_SETSOURCE, MPFROMP(&program.pair_rows), 0);
}

std::uint16_t HexRowSource::differingBytes(size_t row) const { return results_.row(row).differing_mask(); }

std::string HexRowSource::accessibleText(size_t row) const {
  const engine::HexRow r = results_.row(row);
  char offset[32];
  // At least six hex digits, padded with zeros: offset 26 reads 00001A.
  std::snprintf(offset, sizeof offset, "%6.6llX", static_cast<unsigned long long>(r.offset()));
  return std::string("Offset ") + offset + (r.differs() ? " differs" : " is the same");
}
