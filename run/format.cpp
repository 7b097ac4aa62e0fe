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

std::string hex_row_lines(const engine::HexRow& row) {
  const engine::HexRowTexts t = engine::format_hex_row(row);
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

}  // namespace run
