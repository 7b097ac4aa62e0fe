#include "shell/resultviews.h"

#include "pm/container.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/runcontrol.h"

std::string TextRowSource::rowText(size_t row, size_t column) const {
  return column == 0 ? results_.text(row) : std::string();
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
