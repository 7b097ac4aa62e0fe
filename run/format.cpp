#include "run/format.h"

#include <algorithm>
#include <cstdio>

namespace run {

namespace {

std::string format(const char* fmt, auto... args) {
  int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, fmt, args...);
  return text;
}

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The offset in upper-case hexadecimal, at least six digits.
std::string offset_text(std::uint64_t offset) {
  char digits[17];
  int n = 0;
  do {
    digits[n++] = kUpperHexDigits[offset & 0x0F];
    offset >>= 4;
  } while (offset);
  while (n < 6) digits[n++] = '0';
  std::string text(digits, static_cast<size_t>(n));
  std::reverse(text.begin(), text.end());
  return text;
}

char shown_character(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : ' '; }

std::string hex_lines(const unsigned char* bytes, unsigned count) {
  std::string text(33, ' ');
  for (unsigned i = 0; i < count; ++i) {
    text[i] = kHexDigits[bytes[i] >> 4];
    text[17 + i] = kHexDigits[bytes[i] & 0x0F];
  }
  text[16] = '\n';
  return text;
}

std::string data_text(const unsigned char* bytes, unsigned count) {
  std::string text(count, ' ');
  for (unsigned i = 0; i < count; ++i) text[i] = shown_character(bytes[i]);
  return text;
}

// Each byte as two digits, 16 pairs separated by spaces, blanks where the
// file has no byte. Returns the end.
char* put_hex_bytes(char* at, const unsigned char* bytes, unsigned count) {
  for (unsigned i = 0; i < 16; ++i) {
    if (i) *at++ = ' ';
    *at++ = i < count ? kUpperHexDigits[bytes[i] >> 4] : ' ';
    *at++ = i < count ? kUpperHexDigits[bytes[i] & 0x0F] : ' ';
  }
  return at;
}

char* put_characters(char* at, const unsigned char* bytes, unsigned count) {
  for (unsigned i = 0; i < count && i < 16; ++i) *at++ = shown_character(bytes[i]);
  return at;
}

std::string upper_cased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return upper;
}

}  // namespace

std::string file_headers(std::string_view old_name, std::string_view new_name) {
  return "Old File: " + upper_cased(old_name) + "\nNew File: " + upper_cased(new_name) + "\n";
}

HexRowTexts format_hex_row(const engine::HexRow& row) {
  return {offset_text(row.offset()) + '\n', hex_lines(row.old_bytes, row.old_count),
          data_text(row.old_bytes, row.old_count), hex_lines(row.new_bytes, row.new_count),
          data_text(row.new_bytes, row.new_count)};
}

void append_hex_row_line(std::string& out, const engine::HexRow& row) {
  // 16 offset digits at most, two sides of 47 digits and 16 characters, four tabs.
  char line[16 + 2 * (47 + 16) + 4];
  char* at = line;
  const std::string offset = offset_text(row.offset());
  at = std::copy(offset.begin(), offset.end(), at);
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

std::string hex_row_lines(const engine::HexRow& row) {
  const HexRowTexts t = format_hex_row(row);
  const int digits = static_cast<int>(t.offset.size() - 1);
  const char* old_low = t.old_hex.c_str() + 17;
  const char* new_low = t.new_hex.c_str() + 17;
  return format("%*.*s %16.16s %16.16s %16.16s %16.16s\n", digits, digits, t.offset.c_str(), t.old_hex.c_str(),
                t.old_data.c_str(), t.new_hex.c_str(), t.new_data.c_str()) +
         format("%*.*s %16.16s %16.16s %16.16s\n", digits, digits, " ", old_low, " ", new_low);
}

std::string checksum_text(std::uint32_t sum) { return std::to_string(static_cast<std::int32_t>(sum)); }

std::string sha256_line(const std::string& digest, const std::string& name) {
  std::string escaped;
  for (char c : name) escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
  return (escaped.size() != name.size() ? "\\" : "") + digest + "  " + escaped + "\n";
}

std::string file_problem_text(bool old_file, const engine::FileProblem& problem) {
  const char* which = old_file ? "Old File" : "New File";
  using Kind = engine::FileProblem::Kind;
  switch (problem.kind) {
    case Kind::out_of_memory:
      return std::string("Not enough memory to load the ") + which;
    case Kind::read_error:
    case Kind::without_end:
      return std::string("Unable to read the ") + which + " to its end";
    default:
      return std::string("Unable to open ") + which;
  }
}

std::string text_form_text(const engine::TextForm& form) {
  return std::string(engine::encoding_name(form.encoding)) + ", " + engine::line_ends_name(form.line_ends);
}

std::string damaged_text(bool old_file, const engine::TextForm& form) {
  const std::uint64_t surrogates = form.replaced - (form.odd_length ? 1 : 0);
  if (form.replaced == 0) return {};
  std::string text = old_file ? "Old File: " : "New File: ";
  if (surrogates)
    text += std::to_string(surrogates) + (surrogates == 1 ? " unpaired UTF-16 surrogate" : " unpaired UTF-16 surrogates") +
            " shown as U+FFFD";
  if (surrogates && form.odd_length) text += "; ";
  if (form.odd_length) text += "UTF-16 with an odd number of bytes: the last byte is shown as U+FFFD";
  return text;
}

}  // namespace run
