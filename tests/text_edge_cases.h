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

constexpr ULONG kShowAll = 1, kLeading = 2, kTrailing = 4, kBlankLines = 8;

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

// With Ignore Blank Lines: the comparison as on both files without their
// blank lines, each report numbered as its line stands in its file.
inline const std::vector<TextCase>& blank_line_cases() {
  constexpr ULONG kShown = kBlankLines | kShowAll;
  static const std::vector<TextCase> cases = {
      // A run of blank lines in the middle; walking, the second is reported.
      {lines({"a", "", "", "", "b"}), lines({"a", "b"}), kBlankLines, {}},
      {lines({"a", "", "", "", "b"}), lines({"a", "b"}), kShown, {"0000/0000 a ", "0004/0001 b "}},
      // At the start and the end of either file.
      {lines({"", "", "x"}), lines({"x"}), kShown, {"0002/0000 x "}},
      {lines({"a", "b"}), lines({"", "a", "b", "", ""}), kShown, {"0000/0001 a ", "0001/0002 b "}},
      {lines({"a", "b"}), lines({"", "a", "b", "", ""}), 0, {"Ins(#0003)  ", "Ins(#0004)  "}},
      {lines({"a", "x", "", ""}), lines({"", "", "a"}), kBlankLines, {"Del(#0001) x "}},
      // The tail reports no blank line.
      {lines({"p", "", "q"}), lines({"q", "p"}), kBlankLines, {"Ins(#0000) q ", "Del(#0002) q "}},
      {lines({"p", "", "q"}), lines({"q", "p"}), 0, {"Ins(#0000) q ", "Del(#0001)  ", "Del(#0002) q "}},
      // No blank line stops the look-ahead: it finds the a behind the inserted lines.
      {lines({"a", "", "q", "b"}), lines({"z", "z2", "a", "b"}), kBlankLines,
       {"Ins(#0000) z ", "Ins(#0001) z2 ", "Del(#0002) q "}},
      {lines({"a", "", "q", "b"}), lines({"z", "z2", "a", "b"}), 0,
       {"Del(#0000) a ", "Ins(#0000) z ", "Ins(#0001) z2 ", "Ins(#0002) a ", "Del(#0002) q "}},
      {lines({"a", "", "b", "c"}), lines({"a", "x", "", "c"}), kShown,
       {"0000/0000 a ", "Ins(#0001) x ", "Del(#0002) b ", "0003/0003 c "}},
      // One file all blank, or empty.
      {lines({"", "  ", ""}), lines({"a"}), kBlankLines, {"Ins(#0000) a "}},
      {lines({"", ""}), lines({"   "}), kShown, {}},
      {lines({"", ""}), "", kShown, {}},
      {lines({"a"}), lines({"", "", ""}), kShown, {"Del(#0000) a "}},
      // Lines of spaces are blank whatever the space options; with them the
      // other lines compare as usual.
      {lines({"a", "   ", "b"}), lines({"a", "b", " "}), kShown | kTrailing, {"0000/0000 a ", "0002/0001 b "}},
      {lines({"  ", "  a"}), lines({"a", ""}), kShown | kLeading, {"0001/0000   a "}},
      {lines({"  ", "  a"}), lines({"a", ""}), kBlankLines, {"Ins(#0000) a ", "Del(#0001)   a "}},
      // CR LF, bare line feeds, a lone carriage return, a last line without an end.
      {"a\r\n\n\r\n \r\nb\r\n", "a\r\nb\r\n", kShown, {"0000/0000 a ", "0004/0001 b "}},
      {lf({"a", "", "b"}), lf({"a", "b", ""}), kShown, {"0000/0000 a ", "0002/0001 b "}},
      {"a\r\n  ", "a\r\n", kBlankLines, {}},
      {"a\n\nb", "a\nc", kBlankLines, {"Ins(#0001) c ", "Del(#0002) b "}},
  };
  return cases;
}

}  // namespace text_cases
