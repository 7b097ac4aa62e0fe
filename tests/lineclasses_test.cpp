// Line keys with white space folded eight bytes at a time, checked against
// the folding done the plain way, one byte after another, on random lines
// that put white space of every kind at every place in a word.
#include "engine/lineclasses.h"
#include "random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using engine::LineKey;
using engine::LineMatch;

// The bytes a line is compared by: white space left out, or each run of it
// one space and a run at the end none; capitals made small.
std::string folded_plainly(const std::string& line, const LineMatch& match) {
  std::string folded;
  bool in_run = false;
  for (const char c : line) {
    if (engine::white_space(static_cast<unsigned char>(c))) {
      in_run = true;
      continue;
    }
    if (in_run && !match.ignore_all_space) folded += ' ';
    in_run = false;
    folded += match.ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return folded;
}

// White space of each kind, letters of both cases, the bytes next to the
// white space and the capitals, a Latin-1 no-break space and capital. Most
// lines are short; some run over many blocks of 16 bytes, some with long runs
// of white space or none.
std::string random_line(test_random::Random& random) {
  static const char kBytes[] = " \t\v\f\r \tabAZ@[\b\x0E!\xA0\xC9";
  static const char kWhite[] = " \t\v\f\r";
  const unsigned length = random.one_in(8) ? random.below(300) : random.below(40);
  const unsigned kind = random.below(8);
  std::string line;
  for (unsigned n = length; n > 0; --n) {
    const char* bytes = kind == 0 ? kWhite : kind == 1 ? "abAZ" : kBytes;
    line += bytes[random.below(static_cast<unsigned>(std::strlen(bytes)))];
  }
  return line;
}

// The line with some of its white space changed, taken out or put in.
std::string respaced(std::string line, test_random::Random& random) {
  static const char kWhite[] = " \t\v\f\r";
  for (unsigned n = random.below(4); n > 0; --n) {
    const std::size_t at = random.below(static_cast<unsigned>(line.size()) + 1);
    const char white = kWhite[random.below(5)];
    if (at < line.size() && engine::white_space(static_cast<unsigned char>(line[at])))
      random.one_in(2) ? line.erase(at, 1) : line.replace(at, 1, 1, white);
    else
      line.insert(at, 1, white);
  }
  return line;
}

TEST(LineClassKeys, FoldedWordWiseAsPlainFoldingSays) {
  test_random::Random random{4021};
  for (const bool all_space : {true, false}) {
    for (const bool ignore_case : {false, true}) {
      LineMatch match;
      match.ignore_all_space = all_space;
      match.ignore_space_change = !all_space;
      match.ignore_case = ignore_case;
      const LineKey key(match);
      int failures = 0;
      for (int pair = 0; pair < 20000 && failures < 5; ++pair) {
        const std::string a = random_line(random);
        const std::string b = random.one_in(2) ? respaced(a, random) : random_line(random);
        const std::string plain_a = folded_plainly(a, match), plain_b = folded_plainly(b, match);
        const bool same = key.same(a, b);
        const bool ok = same == (plain_a == plain_b) && (!same || key.hash(a) == key.hash(b)) &&
                        key.same(a, plain_a) && key.hash(a) == key.hash(plain_a);
        if (ok) continue;
        ++failures;
        ADD_FAILURE() << (all_space ? "-w" : "-b") << (ignore_case ? " -i" : "") << ": "
                      << testing::PrintToString(a) << " against " << testing::PrintToString(b)
                      << ", plainly " << testing::PrintToString(plain_a) << " and "
                      << testing::PrintToString(plain_b) << ", same says " << same;
      }
    }
  }
}

}  // namespace
