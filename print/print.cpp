#include "print/print.h"

#include "print/hexrow.h"
#include "print/printerstream.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/runcontrol.h"
#include "shell/settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using print::PrinterStream;

constexpr PCSZ kJobTitle = "Veldrift";

// Item indexes above 16 bits ride in the upper half of a 64-bit parameter.
static_assert(sizeof(MPARAM) >= 8);

void tell_print_failure(HWND owner, const char* what, const std::string& why) {
  std::string text = std::string(what) + "\n" + why;
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Print", 0, MB_OK | MB_ERROR);
}

bool open_printer(PrinterStream& p, HWND owner) {
  if (p.open(kJobTitle)) return true;
  tell_print_failure(owner, "Nothing was printed: the printer could not be opened.", p.error());
  return false;
}

void close_printer(PrinterStream& p, HWND owner) {
  if (!p.close()) tell_print_failure(owner, "The printout is incomplete: the printer stopped taking it.", p.error());
}

// A name as loading leaves it in its buffer: a..z upper-cased. A name the
// window took as typed (its field lost the focus to the menu) prints as it
// does after a Compare and in batch mode.
std::string printed_name(const char* buffer) {
  std::string name(buffer, strnlen(buffer, kFileNameBufferSize));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return name;
}

void write_headers(PrinterStream& p, const FileNames& names) {
  p.write("Old File: " + printed_name(names.sz_OldFileName_EF) + "\n");
  p.write("New File: " + printed_name(names.sz_NewFileName_EF) + "\n");
}

// Reads item index of the list box whole into text (n characters and a
// terminator) and returns the count copied. LM_QUERYITEMTEXT carries the
// buffer size in 16 bits, so a longer item is read with the layer's
// long-item message.
size_t query_item_text(HWND hwnd, size_t index, size_t n, std::vector<char>& text) {
  text.assign(n + 1, '\0');
  if (n + 1 <= 0xFFFF) {
    MPARAM mp1 = MPFROM2SHORT(static_cast<USHORT>(index & 0xFFFF), static_cast<USHORT>(n + 1)) |
                 (static_cast<MPARAM>(index >> 16) << 32);
    return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMTEXT, mp1, MPFROMP(text.data())));
  }
  LBITEMTEXT request{n + 1, text.data()};
  return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYLONGITEMTEXT, MPFROMLONG(static_cast<ULONG>(index)),
                               MPFROMP(&request)));
}

}  // namespace

void print_lb(const Program& program) {
  PrinterStream p;
  if (!open_printer(p, program.window.hwndmain)) return;
  const HWND hwnd_lb = program.window.hwnd_lb;
  size_t count = LONGFROMMR(WinSendMsg(hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
  write_headers(p, program.names);
  std::vector<char> text;
  for (size_t index = 0; index < count; ++index) {
    auto length = static_cast<LONG>(
        LONGFROMMR(WinSendMsg(hwnd_lb, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(static_cast<ULONG>(index)), 0)));
    size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    size_t copied = query_item_text(hwnd_lb, index, n, text);
    p.write(std::string_view(text.data(), std::min(copied, n)));
    p.write("\n\r");
  }
  close_printer(p, program.window.hwndmain);
}

void print_hex(const Program& program) {
  PrinterStream p;
  if (!open_printer(p, program.window.hwndmain)) return;
  write_headers(p, program.names);
  const engine::HexResults& rows = program.results.hex;
  for (size_t index = 0, count = rows.size(); index < count; ++index) p.write(hex_row_lines(rows.row(index)));
  close_printer(p, program.window.hwndmain);
}
