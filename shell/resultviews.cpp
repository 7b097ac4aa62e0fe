#include "shell/resultviews.h"

#include "pm/container.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/runcontrol.h"

#include <cstdio>

std::string TextRowSource::rowText(size_t row, size_t column) const {
  return column == 0 ? results_.text(row) : std::string();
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
  return said + ": " + results_.line_text(row);
}

std::string HexRowSource::rowText(size_t row, size_t column) const {
  engine::HexRowTexts texts = engine::format_hex_row(results_.row(row));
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

void attach_result_views(Program& program) {
  WinSendMsg(program.window.hwnd_lb, LM_SETROWSOURCE, MPFROMP(&program.text_rows), 0);
  WinSendMsg(program.window.hwnd_container, CM_SETROWSOURCE, MPFROMP(&program.hex_rows), 0);
}

std::uint16_t HexRowSource::differingBytes(size_t row) const {
  const engine::HexRow r = results_.row(row);
  std::uint16_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    const bool in_old = i < r.old_count, in_new = i < r.new_count;
    if (in_old != in_new || (in_old && r.old_bytes[i] != r.new_bytes[i])) mask |= std::uint16_t(1u << i);
  }
  return mask;
}

std::string HexRowSource::accessibleText(size_t row) const {
  const engine::HexRow r = results_.row(row);
  char offset[32];
  std::snprintf(offset, sizeof offset, "%6.6llX", static_cast<unsigned long long>(r.offset()));
  return std::string("Offset ") + offset + (r.differs() ? " differs" : " is the same");
}
