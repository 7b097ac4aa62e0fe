#include "print/hexrow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The offset's digits, without its line feed.
int offset_digits(const char* offset) { return static_cast<int>(std::strcspn(offset, "\n")); }

// The low-digit half of a hex string: from its 18th character on.
const char* low_digits(const char* hex) { return strnlen(hex, 17) == 17 ? hex + 17 : ""; }

const char* text_or_empty(const char* s) { return s ? s : ""; }

std::string format(const char* fmt, auto... args) {
  int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, fmt, args...);
  return text;
}

}  // namespace

std::string hex_row_lines(const HEXRECORD& r) {
  int digits = offset_digits(r.pszOffset);
  int width = std::max(digits, 6);
  return format("%*.*s %16.16s %16.16s %16.16s %16.16s\n", width, digits, r.pszOffset, r.pszOldHex,
                text_or_empty(r.pszOldData), r.pszNewHex, text_or_empty(r.pszNewData)) +
         format("%*.*s %16.16s %16.16s %16.16s\n", width, width, " ", low_digits(r.pszOldHex), " ",
                low_digits(r.pszNewHex));
}
