// Printing the results: the text reports or the hex rows, each printout after
// two lines naming the files, written to the printer (print/printerstream.h).
#pragma once

#include "engine/resultstore.h"

#include <functional>
#include <string>
#include <string_view>

namespace print {

// Why a printout failed: what became of it and the printer's reason; false
// when it went whole.
struct Failure {
  std::string what;
  std::string why;
  explicit operator bool() const { return !what.empty(); }
};

// Every text report, each line followed by a line feed and a carriage return.
Failure print_text(std::string_view headers, const engine::TextResults& results);
// Every hex row, in the order the rows came across runs.
Failure print_hex(std::string_view headers, const engine::HexResults& rows);
// What `body` writes through the writer it is given, as it goes: for a
// report made while it is printed (an aligned hex run).
using Writer = std::function<void(std::string_view)>;
Failure print_written(std::string_view headers, const std::function<void(const Writer&)>& body);
// Lines already formatted (a checksum run's sums and digests).
Failure print_lines(std::string_view headers, std::string_view lines);

}  // namespace print
