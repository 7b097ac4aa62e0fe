/*
 * Lays out one hex result row as two text lines with matching column widths.
 */
#include "print/hexrow.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string format(const char* fmt, auto... args) {
  // The first call only measures; a negative result, an error, gives an empty text.
  int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, fmt, args...);
  return text;
}

}  // namespace

std::string hex_row_lines(const engine::HexRow& row) {
  const engine::HexRowTexts t = engine::format_hex_row(row);
  const int digits = static_cast<int>(t.offset.size() - 1);
  // Sixteen high digits and one separating character come first, so the low digits start at index
  // 17.
  const char* old_low = t.old_hex.c_str() + 17;
  const char* new_low = t.new_hex.c_str() + 17;
  return format("%*.*s %16.16s %16.16s %16.16s %16.16s\n", digits, digits, t.offset.c_str(), t.old_hex.c_str(),
                t.old_data.c_str(), t.new_hex.c_str(), t.new_data.c_str()) +
         format("%*.*s %16.16s %16.16s %16.16s\n", digits, digits, " ", old_low, " ", new_low);
}
