#include "print/print.h"

#include "print/printerstream.h"
#include "run/format.h"

namespace print {

namespace {

constexpr const char* kJobTitle = "Veldrift";

// Opens the printer, writes the headers and what `body` writes, and closes it.
template <class Body>
Failure print_with(std::string_view headers, Body body) {
  PrinterStream p;
  if (!p.open(kJobTitle)) return {"Nothing was printed: the printer could not be opened.", p.error()};
  p.write(headers);
  body(p);
  if (!p.close()) return {"The printout is incomplete: the printer stopped taking it.", p.error()};
  return {};
}

}  // namespace

Failure print_text(std::string_view headers, const engine::TextResults& results) {
  return print_with(headers, [&](PrinterStream& p) {
    for (size_t index = 0, count = results.size(); index < count; ++index) {
      p.write(results.text(index));
      p.write("\n\r");
    }
  });
}

Failure print_hex(std::string_view headers, const engine::HexResults& rows) {
  return print_with(headers, [&](PrinterStream& p) {
    for (size_t index = 0, count = rows.size(); index < count; ++index) p.write(run::hex_row_lines(rows.row(index)));
  });
}

Failure print_written(std::string_view headers, const std::function<void(const Writer&)>& body) {
  return print_with(headers, [&](PrinterStream& p) { body([&p](std::string_view text) { p.write(text); }); });
}

Failure print_lines(std::string_view headers, std::string_view lines) {
  return print_with(headers, [&](PrinterStream& p) { p.write(lines); });
}

}  // namespace print
