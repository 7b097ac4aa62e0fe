#include "engine/words.h"

#include <algorithm>
#include <functional>
#include <string>

namespace engine {

namespace {

bool word_byte(unsigned char c) { return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool space_byte(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

TokenKind kind_of(unsigned char c) {
  if (word_byte(c)) return TokenKind::word;
  if (space_byte(c)) return TokenKind::space;
  return TokenKind::punctuation;
}

}  // namespace

std::vector<Token> tokens_of(std::string_view text) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < text.size();) {
    const TokenKind kind = kind_of(static_cast<unsigned char>(text[i]));
    size_t end = i + 1;
    if (kind != TokenKind::punctuation)
      while (end < text.size() && kind_of(static_cast<unsigned char>(text[end])) == kind) ++end;
    tokens.push_back({i, end - i, kind});
    i = end;
  }
  return tokens;
}

LineWords::LineWords(std::string_view text) {
  for (const Token& token : tokens_of(text)) {
    if (token.kind == TokenKind::space) continue;
    const std::uint64_t hash = std::hash<std::string_view>{}(text.substr(token.first, token.count));
    // Lengths past 16 bits share the top value; the hash tells such words apart.
    const std::uint64_t length = std::min<size_t>(token.count, 0xFFFF);
    keys_.push_back((hash & ~std::uint64_t{0xFFFF}) | length);
    bytes_ += token.count;
  }
  std::sort(keys_.begin(), keys_.end());
}

size_t LineWords::shared_with(const LineWords& other) const {
  size_t shared = 0;
  auto a = keys_.begin(), b = other.keys_.begin();
  while (a != keys_.end() && b != other.keys_.end()) {
    if (*a < *b) {
      ++a;
    } else if (*b < *a) {
      ++b;
    } else {
      shared += static_cast<size_t>(*a & 0xFFFF);
      ++a;
      ++b;
    }
  }
  return shared;
}

bool alike(const LineWords& a, const LineWords& b) {
  return 4 * a.shared_with(b) >= a.bytes() + b.bytes();
}

// ------------------------------------------------------ changed bytes

namespace {

// Past these the differing middles are marked whole: the search costs at
// most about (2 * kLongestMiddle) * kMostEdits steps.
constexpr size_t kLongestMiddle = 2000;
constexpr int kMostEdits = 200;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Spans of the marked bytes, each widened to whole UTF-8 characters, the
// spans that then touch merged.
std::vector<ByteSpan> spans_of(const std::vector<bool>& marked, size_t offset, std::string_view text) {
  std::vector<ByteSpan> spans;
  for (size_t i = 0; i < marked.size();) {
    if (!marked[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < marked.size() && marked[end]) ++end;
    size_t first = offset + i, last = offset + end;
    while (first > 0 && continuation_byte(text[first])) --first;
    while (last < text.size() && continuation_byte(text[last])) ++last;
    if (!spans.empty() && spans.back().first + spans.back().count >= first)
      spans.back().count = last - spans.back().first;
    else
      spans.push_back({first, last - first});
    i = end;
  }
  return spans;
}

// The shortest edit script between sequences a and b of n and m items,
// found with at most kMostEdits edits: marks the items of each that are not
// in the common sequence. False when more edits would be needed.
template <class Same>
bool mark_edits(int n, int m, Same same, std::vector<bool>& a_marks, std::vector<bool>& b_marks) {
  const int most = std::min(kMostEdits, n + m);
  // x reached on each diagonal k = x - y, kept for every number of edits d
  // as trace[d][k + d].
  std::vector<std::vector<int>> trace;
  std::vector<int> v(static_cast<size_t>(2 * most + 3), 0);
  const int zero = most + 1;
  for (int d = 0; d <= most; ++d) {
    bool reached = false;
    for (int k = -d; k <= d && !reached; k += 2) {
      int x = (k == -d || (k != d && v[zero + k - 1] < v[zero + k + 1])) ? v[zero + k + 1] : v[zero + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && same(x, y)) ++x, ++y;
      v[zero + k] = x;
      reached = x >= n && y >= m;
    }
    trace.emplace_back(v.begin() + zero - d, v.begin() + zero + d + 1);
    if (reached) {
      a_marks.assign(static_cast<size_t>(n), false);
      b_marks.assign(static_cast<size_t>(m), false);
      int x = n, y = m;
      for (int e = d; e > 0; --e) {
        const std::vector<int>& before = trace[e - 1];  // before[k + e - 1]
        const int k = x - y;
        auto at = [&](int diagonal) { return before[diagonal + e - 1]; };
        const bool down = k == -e || (k != e && at(k - 1) < at(k + 1));
        const int previous_k = down ? k + 1 : k - 1;
        const int previous_x = at(previous_k), previous_y = previous_x - previous_k;
        if (down)
          b_marks[previous_y] = true;
        else
          a_marks[previous_x] = true;
        x = previous_x;
        y = previous_y;
      }
      return true;
    }
  }
  return false;
}

// Middles that share less than half of the longer one's bytes are different
// lines rather than one line edited: marking the bytes they happen to share
// would only scatter the marks.
bool mostly_different(const std::vector<bool>& old_marks, const std::vector<bool>& new_marks) {
  const auto shared = static_cast<size_t>(std::count(old_marks.begin(), old_marks.end(), false));
  return shared * 2 < std::max(old_marks.size(), new_marks.size());
}

// The lengths of the common start and the common end of two texts, the end
// not reaching into the start.
std::pair<size_t, size_t> common_ends(std::string_view a, std::string_view b) {
  size_t prefix = 0;
  const size_t shorter = std::min(a.size(), b.size());
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  return {prefix, suffix};
}

}  // namespace

LineChanges changed_bytes(std::string_view old_text, std::string_view new_text) {
  const auto [prefix, suffix] = common_ends(old_text, new_text);
  const std::string_view old_middle = old_text.substr(prefix, old_text.size() - prefix - suffix);
  const std::string_view new_middle = new_text.substr(prefix, new_text.size() - prefix - suffix);
  std::vector<bool> old_marks, new_marks;
  const auto same = [&](int x, int y) { return old_middle[x] == new_middle[y]; };
  if (old_middle.empty() || new_middle.empty() || old_middle.size() > kLongestMiddle ||
      new_middle.size() > kLongestMiddle ||
      !mark_edits(static_cast<int>(old_middle.size()), static_cast<int>(new_middle.size()), same, old_marks,
                  new_marks) ||
      mostly_different(old_marks, new_marks)) {
    old_marks.assign(old_middle.size(), true);
    new_marks.assign(new_middle.size(), true);
  }
  return {spans_of(old_marks, prefix, old_text), spans_of(new_marks, prefix, new_text)};
}

// ------------------------------------------------------ changed words

namespace {

// A word this short changed into another is marked on its characters.
constexpr size_t kShortWord = 12;
// Lines of more tokens than this are marked by their bytes.
constexpr size_t kMostTokens = 2000;

bool all_space(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return space_byte(static_cast<unsigned char>(c)); });
}

// The spans of one side of the line, kept in order, those of the same kind
// that touch merged; so are two changed words with only white space between
// them, which read as one changed phrase.
void add_span(std::vector<ByteSpan>& spans, std::string_view line, size_t first, size_t count, bool space) {
  if (count == 0) return;
  if (!spans.empty() && spans.back().space == space) {
    ByteSpan& last = spans.back();
    const size_t end = last.first + last.count;
    if (end >= first || (!space && all_space(line.substr(end, first - end)))) {
      last.count = std::max(end, first + count) - last.first;
      return;
    }
  }
  spans.push_back({first, count, space});
}

// One changed stretch: tokens a[a_first, a_end) of the old line stand where
// the new line has b[b_first, b_end).
struct Stretch {
  const std::vector<Token>& tokens;
  size_t first, end;

  bool empty() const { return first == end; }
  bool all_space() const {
    for (size_t i = first; i < end; ++i)
      if (tokens[i].kind != TokenKind::space) return false;
    return true;
  }
  bool one_short_word() const {
    return end == first + 1 && tokens[first].kind == TokenKind::word && tokens[first].count <= kShortWord;
  }
  std::string_view text(std::string_view line) const {
    if (empty()) return {};
    return line.substr(tokens[first].first, tokens[end - 1].first + tokens[end - 1].count - tokens[first].first);
  }
  size_t start() const { return tokens[first].first; }
};

// The bytes between the common start and end of two short texts, on each side.
void mark_middles(const Stretch& a, std::string_view old_text, const Stretch& b, std::string_view new_text,
                  bool space, LineChanges& out) {
  const std::string_view x = a.text(old_text), y = b.text(new_text);
  const auto [prefix, suffix] = common_ends(x, y);
  if (!a.empty()) add_span(out.old_spans, old_text, a.start() + prefix, x.size() - prefix - suffix, space);
  if (!b.empty()) add_span(out.new_spans, new_text, b.start() + prefix, y.size() - prefix - suffix, space);
}

// A side's stretch marked from its first token that is not white space to
// its last; a side of white space alone is marked as a space span.
void mark_words(const Stretch& s, std::string_view line, std::vector<ByteSpan>& spans) {
  size_t first = s.first, end = s.end;
  while (first < end && s.tokens[first].kind == TokenKind::space) ++first;
  while (end > first && s.tokens[end - 1].kind == TokenKind::space) --end;
  if (first == end) {
    if (!s.empty()) add_span(spans, line, s.start(), s.text(line).size(), true);
    return;
  }
  add_span(spans, line, s.tokens[first].first,
           s.tokens[end - 1].first + s.tokens[end - 1].count - s.tokens[first].first, false);
}

void mark_stretch(const Stretch& a, std::string_view old_text, const Stretch& b, std::string_view new_text,
                  LineChanges& out) {
  if (a.all_space() && b.all_space()) {
    mark_middles(a, old_text, b, new_text, true, out);
  } else if (a.one_short_word() && b.one_short_word()) {
    mark_middles(a, old_text, b, new_text, false, out);
  } else {
    mark_words(a, old_text, out.old_spans);
    mark_words(b, new_text, out.new_spans);
  }
}

}  // namespace

LineChanges changed_words(std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return {};
  if (!alike(LineWords(old_text), LineWords(new_text))) return changed_bytes(old_text, new_text);
  const std::vector<Token> a = tokens_of(old_text), b = tokens_of(new_text);
  if (a.size() > kMostTokens || b.size() > kMostTokens) return changed_bytes(old_text, new_text);
  const auto same = [&](int x, int y) {
    const Token& s = a[static_cast<size_t>(x)];
    const Token& t = b[static_cast<size_t>(y)];
    return old_text.substr(s.first, s.count) == new_text.substr(t.first, t.count);
  };
  std::vector<bool> a_marks, b_marks;
  if (!mark_edits(static_cast<int>(a.size()), static_cast<int>(b.size()), same, a_marks, b_marks))
    return changed_bytes(old_text, new_text);
  // The tokens left unmarked on both sides are the common sequence, in
  // order: between two of its pairs lies one changed stretch.
  LineChanges out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && !a_marks[i] && !b_marks[j]) {
      ++i, ++j;
      continue;
    }
    const size_t i0 = i, j0 = j;
    while (i < a.size() && a_marks[i]) ++i;
    while (j < b.size() && b_marks[j]) ++j;
    mark_stretch({a, i0, i}, old_text, {b, j0, j}, new_text, out);
  }
  return out;
}

}  // namespace engine
