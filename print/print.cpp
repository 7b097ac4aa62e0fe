/*
 * Prints results through print_with, which opens a PrinterStream, writes the headers, lets the
 * caller's body write the rest and closes the stream. Writes return no status: the stream keeps
 * its first error and close() reports it, so a failure shows up only after the body has run.
 */
#include "print/print.h"

#include "print/printerstream.h"
#include "run/format.h"

#include <algorithm>
#include <string>
#include <vector>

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
      // The stream puts a carriage return before the line feed, so the device gets CR LF CR here.
      p.write("\n\r");
    }
  });
}

Failure print_hex(std::string_view headers, const engine::HexResults& rows) {
  // Asked before the printer is opened, so stale results cost no paper.
  if (const auto changed = rows.changed())
    return {"Nothing was printed: " + run::changed_files_text(changed) + " changed after the comparison.",
            "Compare the files again to print their rows."};
  // Read a block of rows at a time: their bytes come from the files.
  constexpr size_t kBlock = 4096;
  std::vector<engine::HexRow> block(kBlock);
  Failure failure = print_with(headers, [&](PrinterStream& p) {
    std::string text;
    for (size_t index = 0, count = rows.size(); index < count;) {
      // May return fewer rows than asked for, so index moves on by got. With 10000 rows and full
      // reads the blocks are 4096, 4096 and 1808.
      const size_t got = rows.rows(index, block.data(), std::min(kBlock, count - index));
      if (got == 0) break;
      text.clear();
      for (size_t k = 0; k < got; ++k) run::append_hex_row_lines(text, block[k]);
      p.write(text);
      index += got;
    }
  });
  if (failure) return failure;
  // Asked again because the rows' bytes were read from the files while printing.
  if (const auto changed = rows.changed())
    return {"The printout is wrong: " + run::changed_files_text(changed) + " changed while it was printed.",
            "Compare the files again and print once more."};
  return {};
}

Failure print_written(std::string_view headers, const std::function<void(const Writer&)>& body) {
  return print_with(headers, [&](PrinterStream& p) { body([&p](std::string_view text) { p.write(text); }); });
}

Failure print_lines(std::string_view headers, std::string_view lines) {
  return print_with(headers, [&](PrinterStream& p) { p.write(lines); });
}

}  // namespace print
