// Two lines compared as a person reads them: by their words. A line is cut
// into tokens (runs of letters and digits, runs of white space, single marks
// of punctuation); how much two lines share is the bytes of the words they
// both hold; what changed between them is the tokens that the other lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class TokenKind : std::uint8_t { word, space, punctuation };

struct Token {
  size_t first = 0, count = 0;
  TokenKind kind = TokenKind::word;
};

// A byte of 0x80 and above belongs to a word, so that a letter of several
// UTF-8 bytes never splits one.
std::vector<Token> tokens_of(std::string_view text);

// The words and punctuation of a line, white space left out, kept in an
// order that lets two lines be set against each other in one pass.
class LineWords {
 public:
  explicit LineWords(std::string_view text);
  // The bytes of the line's words and punctuation.
  size_t bytes() const { return bytes_; }
  // The bytes of the words both lines hold, each word counted as often as
  // the line holding it fewer times has it.
  size_t shared_with(const LineWords& other) const;
  size_t tokens() const { return keys_.size(); }

 private:
  std::vector<std::uint64_t> keys_;  // a hash of the token's text, its length in the low bits
  size_t bytes_ = 0;
};

// Lines alike enough to be one line edited: they share at least half of
// their words' bytes. Lines with no words at all (blank, or white space
// alone) are alike.
bool alike(const LineWords& a, const LineWords& b);

// The bytes of a line that differ from the line facing it. space: the span
// holds white space alone, in a line that differs from the other in white
// space there, a quieter difference than a changed word.
struct ByteSpan {
  size_t first = 0, count = 0;
  bool space = false;
  bool operator==(const ByteSpan&) const = default;
};
struct LineChanges {
  std::vector<ByteSpan> old_spans, new_spans;
};

// The bytes of two lines that differ: the spans of each line left over once
// their longest common sequence of bytes is taken away. Bounded: when the
// lines differ in more than a few hundred places, or their differing middles
// are long, the whole middle between their common start and end is the span;
// so it is when the middles share less than half their bytes.
LineChanges changed_bytes(std::string_view old_text, std::string_view new_text);

// The words of two lines that differ: the tokens that the longest common
// sequence of tokens leaves over, a changed stretch from its first word to
// its last. A short word changed into another short word is marked on the
// characters between their common start and end (70 to 72 marks the 0 and
// the 2); a stretch of white space alone is marked on the white space, as a
// space span, on the bytes that differ. Lines that are not alike, or too
// long or too different to compare token by token, are marked as
// changed_bytes marks them.
LineChanges changed_words(std::string_view old_text, std::string_view new_text);

}  // namespace engine
