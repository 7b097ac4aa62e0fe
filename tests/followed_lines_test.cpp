// The new file's lines that follow the old file's take the class of the old
// line they equal instead of being looked up: random pairs, with long runs
// deleted, put in, moved and repeated, so that the following loses its place
// and takes it up again, give the same reports either way, every equal pair
// shown, under each option that makes unlike bytes equal.
#include "engine_fixture.h"
#include "random.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_random::Random;

// Lines mostly of their own, some repeated throughout, some blank; now and
// then in capitals or with its spaces doubled or made tabs, so that options
// make them equal to other lines.
std::string random_line(Random& random, unsigned number) {
  switch (random.below(16)) {
    case 0:
      return "";
    case 1:
      return std::string(1 + random.below(2), ' ');
    case 2:
      return "repeated " + std::to_string(random.below(4));
    case 3:
      return "Line " + std::to_string(number) + "  with\tSPACE ";
    default:
      return "line " + std::to_string(number) + " with space";
  }
}

std::string variant(Random& random, std::string line) {
  switch (random.below(3)) {
    case 0:
      std::transform(line.begin(), line.end(), line.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
      return line;
    case 1:
      std::replace(line.begin(), line.end(), ' ', '\t');
      return line;
    default:
      return " " + line + "  ";
  }
}

// The old lines edited in runs: kept, deleted, put in, changed, given in
// another spelling, or a run of earlier lines repeated.
std::vector<std::string> edited(Random& random, const std::vector<std::string>& old_lines, unsigned& fresh) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < old_lines.size();) {
    const unsigned run = 1 + random.below(random.one_in(4) ? 120 : 12);
    const size_t end = std::min(old_lines.size(), at + run);
    switch (random.below(8)) {
      case 0:  // deleted
        break;
      case 1:  // put in before
        for (unsigned n = 0; n < run; ++n) lines.push_back(random_line(random, fresh++));
        lines.insert(lines.end(), old_lines.begin() + at, old_lines.begin() + end);
        break;
      case 2:  // changed
        for (size_t k = at; k < end; ++k) lines.push_back(old_lines[k] + " changed");
        break;
      case 3:  // another spelling
        for (size_t k = at; k < end; ++k) lines.push_back(variant(random, old_lines[k]));
        break;
      case 4:  // earlier lines repeated
        if (at > 0) {
          const size_t from = random.below(static_cast<unsigned>(at));
          lines.insert(lines.end(), old_lines.begin() + from, old_lines.begin() + std::min(at, from + run));
        }
        lines.insert(lines.end(), old_lines.begin() + at, old_lines.begin() + end);
        break;
      default:
        lines.insert(lines.end(), old_lines.begin() + at, old_lines.begin() + end);
        break;
    }
    at = end;
  }
  // Now and then a long run moved to the end.
  if (lines.size() > 200 && random.one_in(3)) {
    const size_t from = random.below(static_cast<unsigned>(lines.size()) / 2);
    std::rotate(lines.begin() + from, lines.begin() + from + 100, lines.end());
  }
  return lines;
}

std::string file_of(const std::vector<std::string>& lines, bool crlf) {
  std::string file;
  for (const std::string& line : lines) file += line + (crlf ? "\r\n" : "\n");
  return file;
}

engine::TextOptions options_of(unsigned choice) {
  engine::TextOptions options;
  options.show_all = true;
  options.ignore_all_space = choice == 1;
  options.ignore_space_change = choice == 2;
  options.ignore_case = choice == 3 || choice == 1;
  options.strip_trailing_cr = choice == 4;
  options.ignore_leading = options.ignore_trailing = choice == 5;
  options.ignore_blank_lines = choice == 6;
  return options;
}

TEST(FollowedLines, TakeTheClassesTheirLookUpGives) {
  Random random{2112};
  int failures = 0;
  for (int pair = 0; pair < 120 && failures < 3; ++pair) {
    std::vector<std::string> old_lines;
    const unsigned count = random.below(pair % 4 == 3 ? 3000 : 300);
    for (unsigned n = 0; n < count; ++n) old_lines.push_back(random_line(random, n));
    unsigned fresh = count;
    const std::vector<std::string> new_lines = edited(random, old_lines, fresh);
    const std::string old_file = file_of(old_lines, random.one_in(2));
    const std::string new_file = file_of(new_lines, random.one_in(2));
    const unsigned choice = pair % 7;
    engine::TextOptions looked_up = options_of(choice);
    looked_up.follow_old_lines = false;
    const std::vector<std::string> expected = engine_test::compare_texts(old_file, new_file, looked_up);
    if (engine_test::compare_texts(old_file, new_file, options_of(choice)) == expected) continue;
    ++failures;
    ADD_FAILURE() << "pair " << pair << " (options " << choice << "): " << old_lines.size() << " and "
                  << new_lines.size() << " lines report otherwise when followed";
  }
}

}  // namespace
