// The window's text filters: their profile entry read back as written, made
// sound when it is not, and handed to the comparison.
#include "engine/textcompare.h"
#include "shell/text_filters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextFilters, TheEntryIsReadBackAsWrittenAndMadeSound) {
  TextFilters filters;
  filters.ignore_space_change = 1;
  filters.ignore_line_ends = 1;
  filters.patterns = {"^ts [0-9:]*", "", "DEBUG", ""};
  const std::string entry = text_filters_entry(filters);
  const TextFilters read = text_filters_of_entry(entry.data(), entry.size());
  EXPECT_EQ(read.ignore_all_space, 0u);
  EXPECT_EQ(read.ignore_space_change, 1u);
  EXPECT_EQ(read.ignore_case, 0u);
  EXPECT_EQ(read.ignore_line_ends, 1u);
  EXPECT_EQ(read.patterns, filters.patterns);

  // A flag of 7, a pattern that cannot be compiled, an entry cut short.
  const std::string odd = std::string("\7\0\0\0", 4) + "a\\{1\nok\n";
  const TextFilters sound = text_filters_of_entry(odd.data(), odd.size());
  EXPECT_EQ(sound.ignore_all_space, 1u);
  EXPECT_EQ(sound.patterns, (std::array<std::string, kPatternSlots>{"", "ok", "", ""}));
  EXPECT_EQ(text_filters_of_entry("", 0).patterns, (std::array<std::string, kPatternSlots>{}));
}

TEST(TextFilters, TheComparisonTakesTheFlagsAndThePatternsUsed) {
  TextFilters filters;
  filters.ignore_all_space = filters.ignore_case = 1;
  filters.patterns = {"", "x", "", "y"};
  engine::TextOptions options;
  apply_text_filters(filters, options);
  EXPECT_TRUE(options.ignore_all_space && options.ignore_case);
  EXPECT_FALSE(options.ignore_space_change || options.strip_trailing_cr);
  EXPECT_EQ(options.ignore_matching, (std::vector<std::string>{"x", "y"}));
}

}  // namespace
