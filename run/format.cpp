/*
 * Turns comparison results into the text that is shown, printed or written: hex rows, aligned
 * differences, checksum lines, file headings and messages. The row writers fill a buffer on the
 * stack through a moving pointer; each helper writes at that pointer and returns the new end, so
 * the order of the calls is the order of the columns. The finished line is then appended to the
 * caller's string. Nothing is kept between calls.
 */
#include "run/format.h"

#include <algorithm>

namespace run {

namespace {

// Lower case is used where a byte's two digits stand one above the other, upper case for offsets
// and for digits written side by side.
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The offset in upper-case hexadecimal, at least six digits.
std::string offset_text(std::uint64_t offset) {
  // A 64-bit offset has at most 16 digits. They come out lowest first and are reversed at the end:
  // 0x1A2B gives B, 2, A, 1, then two zeros, and so 001A2B. The do loop gives offset 0 a digit as
  // well.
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

// Control characters become blanks, so a tab or line feed in the data cannot break a row apart.
// Bytes above 0x7E do as well.
char shown_character(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : ' '; }

// Two lines of 16 columns, the high digit of each byte above its low digit: bytes 4A 0F give "40"
// over "af", each padded with blanks. `count` must not exceed 16, or the second line would run
// past the string.
std::string hex_lines(const unsigned char* bytes, unsigned count) {
  std::string text(33, ' ');
  for (unsigned i = 0; i < count; ++i) {
    text[i] = kHexDigits[bytes[i] >> 4];
    text[17 + i] = kHexDigits[bytes[i] & 0x0F];
  }
  text[16] = '\n';
  return text;
}

// Not padded: the text is as long as the row has bytes.
std::string data_text(const unsigned char* bytes, unsigned count) {
  std::string text(count, ' ');
  for (unsigned i = 0; i < count; ++i) text[i] = shown_character(bytes[i]);
  return text;
}

// Each byte as two digits, 16 pairs separated by spaces, blanks where the
// file has no byte. Returns the end.
char* put_hex_bytes(char* at, const unsigned char* bytes, unsigned count) {
  // Runs over all 16 places, so the result is 16 * 2 + 15 = 47 characters wide even for a short
  // row and the next column keeps its place.
  for (unsigned i = 0; i < 16; ++i) {
    if (i) *at++ = ' ';
    *at++ = i < count ? kUpperHexDigits[bytes[i] >> 4] : ' ';
    *at++ = i < count ? kUpperHexDigits[bytes[i] & 0x0F] : ' ';
  }
  return at;
}

char* put_characters(char* at, const unsigned char* bytes, unsigned count) {
  // Unlike the digits, these are not padded; a caller that needs a fixed width fills up the rest
  // itself.
  for (unsigned i = 0; i < count && i < 16; ++i) *at++ = shown_character(bytes[i]);
  return at;
}

// One side's offset in an aligned row, or as many blanks where the side has
// no bytes in the row.
char* put_offset(char* at, std::uint64_t offset, bool shown) {
  // The digits are made even when they are not shown, since their number decides how many blanks
  // keep the columns in line.
  const std::string digits = offset_text(offset);
  if (shown) return std::copy(digits.begin(), digits.end(), at);
  return std::fill_n(at, digits.size(), ' ');
}

// Changes ASCII letters only, so the bytes of a multi-byte character in a name stay as they are.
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
  // The line feed after the offset makes that text two lines high, like the hex digits beside it.
  return {offset_text(row.offset()) + '\n', hex_lines(row.old_bytes, row.old_count),
          data_text(row.old_bytes, row.old_count), hex_lines(row.new_bytes, row.new_count),
          data_text(row.new_bytes, row.new_count)};
}

// Adds no line feed. Tabs part the columns, so a short row's characters need no padding.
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

// The second line carries the low digits exactly below the high ones, so any change to the first
// line's columns must be repeated there.
void append_hex_row_lines(std::string& out, const engine::HexRow& row) {
  // Written straight into one buffer: a run with every row shown writes
  // millions of them. Each line: the offset (or as many blanks), then per
  // side 16 digits and, on the first line, 16 characters right-aligned.
  char lines[2 * (16 + 4 * 17 + 1)];
  const std::string offset = offset_text(row.offset());
  auto digits = [](char* at, const unsigned char* bytes, unsigned count, bool high) {
    for (unsigned i = 0; i < 16; ++i) *at++ = i < count ? kHexDigits[high ? bytes[i] >> 4 : bytes[i] & 0x0F] : ' ';
    return at;
  };
  // Needs count <= 16, as 16 - count is unsigned and would wrap. With 5 bytes, 11 blanks come
  // first.
  auto characters = [](char* at, const unsigned char* bytes, unsigned count) {
    at = std::fill_n(at, 16 - count, ' ');
    for (unsigned i = 0; i < count; ++i) *at++ = shown_character(bytes[i]);
    return at;
  };
  // The cut to 16 is what the lambdas above rely on.
  const unsigned old_count = std::min<unsigned>(row.old_count, 16), new_count = std::min<unsigned>(row.new_count, 16);
  char* at = std::copy(offset.begin(), offset.end(), lines);
  *at++ = ' ';
  at = digits(at, row.old_bytes, old_count, true);
  *at++ = ' ';
  at = characters(at, row.old_bytes, old_count);
  *at++ = ' ';
  at = digits(at, row.new_bytes, new_count, true);
  *at++ = ' ';
  at = characters(at, row.new_bytes, new_count);
  *at++ = '\n';
  // Stands in for the offset and the space after it.
  at = std::fill_n(at, offset.size() + 1, ' ');
  at = digits(at, row.old_bytes, old_count, false);
  // Covers the first line's space, 16 characters and space, so the new side's low digits start
  // below its high digits.
  at = std::fill_n(at, 18, ' ');
  at = digits(at, row.new_bytes, new_count, false);
  *at++ = '\n';
  out.append(lines, static_cast<size_t>(at - lines));
}

std::string hex_row_lines(const engine::HexRow& row) {
  std::string text;
  append_hex_row_lines(text, row);
  return text;
}

// Empty when neither file has changed.
std::string changed_files_text(const engine::HexResults::Changed& changed) {
  if (changed.old_file && changed.new_file) return "both files";
  if (changed.old_file) return "the old file";
  if (changed.new_file) return "the new file";
  return {};
}

// The two offsets stand one above the other, old over new, matching the two lines of digits. `row`
// counts within the difference: an old side starting at 0x100 shows 000120 in row 2.
HexRowTexts format_aligned_row(const engine::AlignedDifference& difference, std::uint64_t row,
                               const unsigned char* old_bytes, unsigned old_count, const unsigned char* new_bytes,
                               unsigned new_count) {
  auto offset = [](std::uint64_t at, bool shown) {
    std::string digits = offset_text(at);
    // As many blanks as digits, so the text keeps its width when a side has no bytes in this row.
    if (!shown) digits.assign(digits.size(), ' ');
    return digits;
  };
  return {offset(difference.old_offset + 16 * row, old_count > 0) + '\n' +
              offset(difference.new_offset + 16 * row, new_count > 0),
          hex_lines(old_bytes, old_count), data_text(old_bytes, old_count), hex_lines(new_bytes, new_count),
          data_text(new_bytes, new_count)};
}

// Offsets and lengths are in decimal here, while the rows below show offsets in hexadecimal. An
// old side of 20 bytes and a new one of 5, both at 256, give "@@ -256,20 +256,5 @@".
std::string aligned_difference_line(const engine::AlignedDifference& difference) {
  return "@@ -" + std::to_string(difference.old_offset) + "," + std::to_string(difference.old_length) + " +" +
         std::to_string(difference.new_offset) + "," + std::to_string(difference.new_length) + " @@\n";
}

// The longer side decides, rounded up: lengths 20 and 5 give 35 / 16 = 2 rows, length 16 gives 31
// / 16 = 1.
std::uint64_t aligned_rows(const engine::AlignedDifference& difference) {
  return (std::max(difference.old_length, difference.new_length) + 15) / 16;
}

// `first_row` counts from the start of both spans and from the difference's offsets alike, so the
// spans must begin at the bytes those offsets name. Bytes missing from a span show as blanks.
void append_aligned_rows(std::string& out, const engine::AlignedDifference& difference,
                         std::span<const unsigned char> old_bytes, std::span<const unsigned char> new_bytes,
                         std::uint64_t first_row, std::uint64_t count) {
  // The bytes of one side in the row from `from` on, and how many there are.
  auto part = [](std::span<const unsigned char> bytes, size_t from) {
    // A side that ended in an earlier row gives no bytes; without the cut, the subtraction below
    // would wrap.
    from = std::min(from, bytes.size());
    return std::make_pair(bytes.data() + from, static_cast<unsigned>(std::min<size_t>(16, bytes.size() - from)));
  };
  for (std::uint64_t row = first_row; row < first_row + count; ++row) {
    const size_t from = static_cast<size_t>(16 * row);
    const auto [old_row, old_count] = part(old_bytes, from);
    const auto [new_row, new_count] = part(new_bytes, from);
    // Two offsets of up to 16 digits, two sides of 47 digits and 16
    // characters, the spaces between them and the line feed.
    char line[2 * 16 + 2 * (47 + 16) + 8];
    char* at = put_offset(line, difference.old_offset + from, old_count > 0);
    *at++ = ' ';
    at = put_offset(at, difference.new_offset + from, new_count > 0);
    at = std::fill_n(at, 2, ' ');
    at = put_hex_bytes(at, old_row, old_count);
    at = std::fill_n(at, 2, ' ');
    char* characters = at;
    at = put_characters(at, old_row, old_count);
    // The old side's characters are filled up to 16 so that the new side starts in the same column
    // in every row.
    at = std::fill_n(at, 16 - (at - characters), ' ');
    at = std::fill_n(at, 2, ' ');
    at = put_hex_bytes(at, new_row, new_count);
    at = std::fill_n(at, 2, ' ');
    // Trailing blanks are cut next, including those that stand for unprintable bytes. A row
    // without bytes on either side still gets its line feed, so the number of lines stays equal to
    // the number of rows.
    at = put_characters(at, new_row, new_count);
    while (at > line && at[-1] == ' ') --at;
    *at++ = '\n';
    out.append(line, static_cast<size_t>(at - line));
  }
}

void append_aligned_difference(std::string& out, const engine::AlignedDifference& difference,
                               std::span<const unsigned char> old_bytes, std::span<const unsigned char> new_bytes) {
  out += aligned_difference_line(difference);
  append_aligned_rows(out, difference, old_bytes, new_bytes, 0, aligned_rows(difference));
}

// The sum is printed as a signed number: 0xFFFFFFFF reads -1.
std::string checksum_text(std::uint32_t sum) { return std::to_string(static_cast<std::int32_t>(sum)); }

// Follows the line format of sha256sum: a name with a backslash or line feed is escaped and the
// whole line then starts with a backslash. The name a\b gives a\\b.
std::string sha256_line(const std::string& digest, const std::string& name) {
  std::string escaped;
  for (char c : name) escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
  // Each escape adds one character, so a different length means that something was escaped.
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
    // Every other kind of problem is worded as a failure to open.
    default:
      return std::string("Unable to open ") + which;
  }
}

std::string text_form_text(const engine::TextForm& form) {
  return std::string(engine::encoding_name(form.encoding)) + ", " + engine::line_ends_name(form.line_ends);
}

std::string damaged_text(bool old_file, const engine::TextForm& form) {
  // `replaced` includes the odd last byte, which has its own message: 3 replaced with an odd
  // length means 2 surrogates.
  const std::uint64_t surrogates = form.replaced - (form.odd_length ? 1 : 0);
  if (form.replaced == 0) return {};
  std::string text = old_file ? "Old File: " : "New File: ";
  if (surrogates)
    text += std::to_string(surrogates) + (surrogates == 1 ? " unpaired UTF-16 surrogate" : " unpaired UTF-16 surrogates") +
            " shown as U+FFFD";
  // The separator is needed only when both messages appear.
  if (surrogates && form.odd_length) text += "; ";
  if (form.odd_length) text += "UTF-16 with an odd number of bytes: the last byte is shown as U+FFFD";
  return text;
}

}  // namespace run
