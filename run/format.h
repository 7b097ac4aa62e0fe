// The one formatter of what a run found, as batch mode writes it, printing
// prints it and the views and Copy show it.
#pragma once

#include "engine/files.h"
#include "engine/resultstore.h"

#include <cstdint>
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
