// The one formatter of what a run found, as batch mode writes it, printing
// prints it and the views and Copy show it.
#pragma once

#include "engine/files.h"
#include "engine/hexalign.h"
#include "engine/resultstore.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace run {

// The two lines naming the files: "Old File: " and "New File: " with each name
// as loading leaves it in its buffer, a..z upper-cased.
std::string file_headers(std::string_view old_name, std::string_view new_name);

// The five texts the view shows for a hex row: the offset ("%6.6X" and a
// line feed), each file's two lines of hex digits (high digits, line feed, low
// digits; a space where the file has no byte) and each file's characters
// (printable bytes as themselves, others as a space; none past the end).
struct HexRowTexts {
  std::string offset, old_hex, old_data, new_hex, new_data;
};
HexRowTexts format_hex_row(const engine::HexRow& row);

// A hex row on one line, as copied and searched: the offset (at least six
// upper-case digits), each file's bytes as pairs of upper-case digits and its
// characters, separated by tabs.
void append_hex_row_line(std::string& out, const engine::HexRow& row);

// The two printed lines of one hex row: the offset and each file's high digits
// and characters, then below them each file's low digits, so each byte's two
// digits stand one above the other. An offset of more than six digits is
// written whole and widens both lines alike. Each line ends in a line feed.
std::string hex_row_lines(const engine::HexRow& row);
// The same, added to the end of out: for writers of many rows, one buffer for all.
void append_hex_row_lines(std::string& out, const engine::HexRow& row);

// The compared files of hex rows that changed after the comparison, as the
// messages name them: "the old file", "the new file" or "both files"; empty
// when neither did. Their rows are read from them, so can no longer be shown.
std::string changed_files_text(const engine::HexResults::Changed& changed);

// The five texts the view shows for a row of an aligned difference: both
// offsets in the first (the old file's above the new file's, blanks for a
// side without bytes in the row), then each side's hex digits and characters
// as format_hex_row gives them. `row` counts from the difference's first row.
HexRowTexts format_aligned_row(const engine::AlignedDifference& difference, std::uint64_t row,
                               const unsigned char* old_bytes, unsigned old_count, const unsigned char* new_bytes,
                               unsigned new_count);

// An aligned difference as written and printed: the line
// "@@ -OLD,OLDLEN +NEW,NEWLEN @@" (decimal byte offsets from 0 and lengths; 0
// for the side that has no bytes), then its rows of 16 bytes of each side:
// both offsets (at least six upper-case hexadecimal digits), each side's
// bytes as pairs of upper-case digits and as characters. Where a side has no
// bytes in a row, its offset, digits and characters are blanks; a row ends
// after its last character. old_bytes and new_bytes hold the difference's
// bytes of each file.
std::string aligned_difference_line(const engine::AlignedDifference& difference);
std::uint64_t aligned_rows(const engine::AlignedDifference& difference);
// Rows first_row .. first_row + count - 1 of the difference, each with its line feed.
void append_aligned_rows(std::string& out, const engine::AlignedDifference& difference,
                         std::span<const unsigned char> old_bytes, std::span<const unsigned char> new_bytes,
                         std::uint64_t first_row, std::uint64_t count);
// The line and every row.
void append_aligned_difference(std::string& out, const engine::AlignedDifference& difference,
                               std::span<const unsigned char> old_bytes, std::span<const unsigned char> new_bytes);

// A sum as shown: its 32 bits read as a signed decimal number.
std::string checksum_text(std::uint32_t sum);

// A line as sha256sum writes it: the digest, two spaces, the name; a name
// with a backslash or a line feed is escaped and the line starts with a
// backslash.
std::string sha256_line(const std::string& digest, const std::string& name);

// What went wrong with a file, by which file: "Unable to open Old File",
// "Unable to read the New File to its end", "Not enough memory to load the Old
// File". The system's reason is the problem's own (FileProblem::reason).
std::string file_problem_text(bool old_file, const engine::FileProblem& problem);

// A file's encoding and line ends as the status bar names them: "UTF-16LE,
// CR LF", "UTF-8, LF", "Latin-1, mixed".
std::string text_form_text(const engine::TextForm& form);

// What decoding a UTF-16 file could not read as characters, by which file,
// or empty: "Old File: UTF-16 with an odd number of bytes: the last byte is
// shown as U+FFFD", "New File: 2 unpaired UTF-16 surrogates shown as U+FFFD".
std::string damaged_text(bool old_file, const engine::TextForm& form);

// A run that stopped because its results could not be kept.
inline constexpr const char* kNoMemoryText =
    "Not enough memory to keep the results. The comparison has stopped with the results shown so far.";

}  // namespace run
