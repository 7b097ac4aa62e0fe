// The text comparison's edge cases: old and new file, options, and the
// reports in the order the list receives them. The engine tests run them
// through the worker, the batch tests through the program.
#pragma once

#include "pm/pm.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace text_cases {

inline std::string lines(std::initializer_list<const char*> texts, const char* end = "\r\n") {
  std::string file;
  for (const char* text : texts) file += std::string(text) + end;
  return file;
}

inline std::string lf(std::initializer_list<const char*> texts) { return lines(texts, "\n"); }

constexpr ULONG kShowAll = 1, kLeading = 2, kTrailing = 4;

struct TextCase {
  std::string old_file;
  std::string new_file;
  ULONG options;
  std::vector<std::string> reports;
};

inline const std::vector<TextCase>& text_edge_cases() {
  static const std::vector<TextCase> cases = {
      {lines({"a", "b", "d"}), lines({"a", "b", "d"}), 0, {}},
      {lines({"a", "b", "d"}), lines({"a", "b", "d"}), kShowAll, {"0000/0000 a ", "0001/0001 b ", "0002/0002 d "}},
      {lines({"a", "b", "d"}), lines({"a", "x", "d"}), 0, {"Ins(#0001) x ", "Del(#0001) b "}},
      {lines({"a", "b", "d"}), lines({"a", "d"}), 0, {"Del(#0001) b "}},
      {lines({"a", "d"}), lines({"a", "b", "d"}), 0, {"Ins(#0001) b "}},
      {lines({"a", "b", "d"}), lines({"b", "a", "d"}), 0, {"Ins(#0000) b ", "Del(#0001) b "}},
      {lines({"p", "q", "r", "s"}), lines({"i1", "i2", "i3", "r", "p", "s"}), 0,
       {"Ins(#0000) i1 ", "Ins(#0001) i2 ", "Ins(#0002) i3 ", "Del(#0000) p ", "Del(#0001) q ", "Ins(#0004) p "}},
      {lines({"a", "", "b"}), lines({"a", "b"}), kShowAll, {"0000/0000 a ", "0002/0001 b "}},
      {lines({"a", "", "", "b"}), lines({"a", "b"}), kShowAll, {"0000/0000 a ", "Del(#0002)  ", "0003/0001 b "}},
      {lines({"a", ""}), lines({"a"}), kShowAll, {"0000/0000 a ", "Del(#0001)  "}},
      {lines({"a", "b", "", "d"}), lines({"z", "a", "", "d"}), 0, {"Ins(#0000) z ", "Del(#0001) b "}},
      {lines({"  a"}), lines({"a"}), kLeading | kShowAll, {"0000/0000   a "}},
      {lines({"  a"}), lines({"a"}), 0, {"Ins(#0000) a ", "Del(#0000)   a "}},
      {lines({"A"}), lines({"a"}), 0, {"Ins(#0000) a ", "Del(#0000) A "}},
      {"", lines({"a", "b"}), 0, {"Ins(#0000) a ", "Ins(#0001) b "}},
      {lines({"a", "b"}), "", 0, {"Del(#0000) a ", "Del(#0001) b "}},
      // A last line without a line feed is a line, whatever its length.
      {"a\r\nb", "a\r\nx", 0, {"Ins(#0001) x ", "Del(#0001) b "}},
      {"a\r\nbb", "a\r\nxx", 0, {"Ins(#0001) xx ", "Del(#0001) bb "}},
      {"x", "y", 0, {"Ins(#0000) y ", "Del(#0000) x "}},
      // Bare line feeds: no end mark, every byte of the line is shown.
      {lf({"ab", "de"}), lf({"ab", "df"}), kShowAll, {"0000/0000 ab ", "Ins(#0001) df ", "Del(#0001) de "}},
      {lf({"a", "b", "d"}), lf({"a", "x", "d"}), 0, {"Ins(#0001) x ", "Del(#0001) b "}},
      {lf({"BETA"}), lf({"beta"}), 0, {"Ins(#0000) beta ", "Del(#0000) BETA "}},
      {lf({"ab  "}), lf({"ab"}), kTrailing | kShowAll, {"0000/0000 ab   "}},
      {lf({"a", "", "   ", "b"}), lf({"a", "b"}), kShowAll, {"0000/0000 a ", "Del(#0002)     ", "0003/0001 b "}},
      {"a\n\n", "a\n", kShowAll, {"0000/0000 a ", "Del(#0001)  "}},
      {"a\nb", "a\nb\n", kShowAll, {"0000/0000 a ", "0001/0001 b "}},
      // The spaces before a carriage return are trailing spaces; the carriage
      // return itself takes part, so a CR LF line and a bare one differ.
      {lines({"ab  "}), lines({"ab"}), kTrailing, {}},
      {lines({"ab  "}), lines({"ab"}), 0, {"Ins(#0000) ab ", "Del(#0000) ab   "}},
      {lines({"a", "  ", "b"}), lines({"a", "b"}), kShowAll, {"0000/0000 a ", "0002/0001 b "}},
      {"a\nb\r\n", "a\r\nb\n", 0, {"Ins(#0000) a ", "Ins(#0001) b ", "Del(#0000) a ", "Del(#0001) b "}},
  };
  return cases;
}

}  // namespace text_cases
