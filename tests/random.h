// A small deterministic generator for the tests' random cases (splitmix64):
// the same cases on every run and every platform.
#pragma once

#include <cstdint>
#include <string>

namespace test_random {

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  bool one_in(unsigned n) { return below(n) == 0; }
};

// A text file of up to `most` lines drawn from a few short texts (blank ones,
// ones with spaces, a lone carriage return), some repeated, with bare LF and
// CR LF ends mixed, and now and then no line feed at the end.
inline std::string random_text_file(Random& random, unsigned most) {
  const char* const texts[] = {"a", "b", "c", "", "  ", " a", "a ", "b\t", "\r"};
  std::string file;
  for (unsigned n = random.below(most + 1); n > 0; --n) {
    const unsigned copies = random.one_in(5) ? 1 + random.below(4) : 1;
    const std::string line = std::string(texts[random.below(9)]) + (random.one_in(3) ? "\n" : "\r\n");
    for (unsigned i = 0; i < copies; ++i) file += line;
  }
  if (!file.empty() && random.one_in(4)) file.pop_back();
  return file;
}

}  // namespace test_random
