#include "engine/lineclasses.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace engine {

namespace {

// A hash fed 8 bytes at a time, the last few bytes as a short word, and the
// count of bytes at the end: a text hashes alike whether it is read in place
// or byte by byte as the options fold it.
class WordHash {
 public:
  void add(std::uint64_t word) {
    hash_ = (hash_ ^ word) * kOdd;
    hash_ ^= hash_ >> 32;
  }
  void add_last(std::uint64_t word) { hash_ = (hash_ ^ word) * kOdd; }
  std::uint64_t finish(std::size_t bytes) const {
    // Every input bit reaches the top bits, which pick the slot.
    std::uint64_t hash = (hash_ ^ bytes) * kOdd;
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 32);
  }

 private:
  static constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash_ = kOdd;
};

// Eight bytes with the ASCII capitals among them made small, all at once:
// a byte's top bit tells whether it lies in 'A'..'Z'.
std::uint64_t lower_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kTops = 0x8080808080808080ull;
  const std::uint64_t low7 = word & ~kTops;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kOnes;     // top bit: at least 'A'
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;  // top bit: past 'Z'
  const std::uint64_t capital = from_a & ~past_z & ~word & kTops;
  return word | (capital >> 2);
}

std::uint64_t load_word(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, count);
  return word;
}

// The hash of a text read in place; with `lower`, as if its capitals were small.
std::uint64_t hash_words(std::string_view text, bool lower) {
  WordHash hash;
  const char* bytes = text.data();
  std::size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    const std::uint64_t word = load_word(bytes, 8);
    hash.add(lower ? lower_word(word) : word);
  }
  if (left > 0) {
    const std::uint64_t word = load_word(bytes, left);
    hash.add_last(lower ? lower_word(word) : word);
  }
  return hash.finish(text.size());
}

// Whether two texts are alike once their capitals are made small.
bool same_lowered(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  for (; at + 8 <= a.size(); at += 8)
    if (lower_word(load_word(a.data() + at, 8)) != lower_word(load_word(b.data() + at, 8))) return false;
  const std::size_t rest = a.size() - at;
  return rest == 0 || lower_word(load_word(a.data() + at, rest)) == lower_word(load_word(b.data() + at, rest));
}

}  // namespace

std::uint64_t hash_text(std::string_view text) { return hash_words(text, false); }

namespace {

// A table of `count` zeroed slots. A large one comes from the system in its
// large pages where it has them: the slots are reached in no order, one
// line after another, and in small pages nearly every look-up would first
// miss the processor's table of pages.
std::uint64_t* zeroed_slots(std::size_t count) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  const std::size_t bytes = count * sizeof(std::uint64_t);
  if (bytes < kLargePage) return static_cast<std::uint64_t*>(std::calloc(count, sizeof(std::uint64_t)));
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  ::madvise(at, bytes, MADV_HUGEPAGE);
  return static_cast<std::uint64_t*>(at);
}

void free_slots(std::uint64_t* slots, std::size_t count) {
  if (!slots) return;
  const std::size_t bytes = count * sizeof(std::uint64_t);
  if (bytes < (std::size_t{2} << 20))
    std::free(slots);
  else
    ::munmap(slots, bytes);
}

bool has_end_mark(std::string_view line) { return !line.empty() && line.back() == '\r'; }

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The bytes a part is compared by once its white space is folded as the
// options say, read one at a time where they stand: with all white space
// ignored, none of it; with changes in its amount ignored, one space for each
// run of it, none for a run at the end; with case ignored, capitals made small.
class FoldedBytes {
 public:
  FoldedBytes(std::string_view part, const LineMatch& match)
      : at_(reinterpret_cast<const unsigned char*>(part.data())),
        end_(at_ + part.size()),
        one_space_(!match.ignore_all_space),
        lower_(match.ignore_case) {}

  // The next byte; -1 past the last.
  int next() {
    while (at_ != end_) {
      const unsigned char c = *at_++;
      if (!white_space(c)) return lower_ ? lower(c) : c;
      while (at_ != end_ && white_space(*at_)) ++at_;
      if (one_space_ && at_ != end_) return ' ';
    }
    return -1;
  }

 private:
  const unsigned char* at_;
  const unsigned char* const end_;
  const bool one_space_;
  const bool lower_;
};

std::uint64_t hash_folded(std::string_view part, const LineMatch& match) {
  FoldedBytes bytes(part, match);
  WordHash hash;
  std::uint64_t word = 0;
  unsigned shift = 0;
  std::size_t count = 0;
  for (int c; (c = bytes.next()) >= 0; ++count) {
    word |= static_cast<std::uint64_t>(c) << shift;
    shift += 8;
    if (shift == 64) {
      hash.add(word);
      word = 0;
      shift = 0;
    }
  }
  if (shift) hash.add_last(word);
  return hash.finish(count);
}

bool same_folded(std::string_view a, std::string_view b, const LineMatch& match) {
  FoldedBytes from_a(a, match), from_b(b, match);
  for (;;) {
    const int c = from_a.next();
    if (c != from_b.next()) return false;
    if (c < 0) return true;
  }
}

}  // namespace

LineKey::LineKey(const LineMatch& match)
    : match_(match), fold_space_(match.ignore_all_space || match.ignore_space_change) {}

LineKey::Compared LineKey::compared(std::string_view line) const {
  Compared c{line, false};
  if (!fold_space_ && has_end_mark(line)) {
    // The end mark is compared beside the content, unless it does not count;
    // folded white space takes it in as white space.
    c.part.remove_suffix(1);
    c.mark = !match_.strip_trailing_cr;
  }
  if (match_.ignore_leading) {
    const std::size_t first = c.part.find_first_not_of(' ');
    c.part.remove_prefix(first == std::string_view::npos ? c.part.size() : first);
  }
  if (match_.ignore_trailing && !fold_space_) {
    const std::size_t last = c.part.find_last_not_of(' ');
    c.part.remove_suffix(c.part.size() - (last == std::string_view::npos ? 0 : last + 1));
  }
  return c;
}

// Folded bytes are hashed and compared where they stand, without a copy.
std::uint64_t LineKey::hash(std::string_view line) const {
  const Compared c = compared(line);
  if (fold_space_) return hash_folded(c.part, match_) + c.mark;
  return hash_words(c.part, match_.ignore_case) + c.mark;
}

bool LineKey::same(std::string_view a, std::string_view b) const {
  const Compared ca = compared(a);
  const Compared cb = compared(b);
  if (ca.mark != cb.mark) return false;
  // Parts alike byte for byte fold alike: the common case of lines that match.
  if (ca.part == cb.part) return true;
  if (fold_space_) return same_folded(ca.part, cb.part, match_);
  return match_.ignore_case && same_lowered(ca.part, cb.part);
}

bool LineKey::blank(std::string_view line) const {
  if (fold_space_) return std::all_of(line.begin(), line.end(), [](char c) { return white_space(c); });
  if (has_end_mark(line)) line.remove_suffix(1);
  return line.find_first_not_of(' ') == std::string_view::npos;
}

LineClassifier::LineClassifier(const LineKey& key, std::size_t expected_classes, std::size_t most_classes)
    : key_(key) {
  slot_count_ = expected_classes + expected_classes / 3 + 16;
  // Zeroed pages from the system, each taken when the table first reaches it.
  slots_ = zeroed_slots(slot_count_);
  if (!slots_) throw std::bad_alloc();
  // Reserved for the most classes there can be (the lines), but a page is
  // only taken when a class reaches it, and the classes are never moved.
  firsts_.reserve(most_classes);
}

LineClassifier::~LineClassifier() { free_slots(slots_, slot_count_); }

std::uint32_t LineClassifier::class_of(std::string_view line, std::uint64_t hash) {
  const std::uint64_t tag = hash & 0xFFFFFFFFu;
  std::size_t slot = first_slot(hash);
  for (;; slot = slot + 1 == slot_count_ ? 0 : slot + 1) {
    const std::uint64_t entry = slots_[slot];
    if (entry == 0) break;
    if ((entry >> 32) != tag) continue;
    const auto id = static_cast<std::uint32_t>(entry) - 1;
    if (key_.same(first(id), line)) return id;
  }
  const auto id = static_cast<std::uint32_t>(firsts_.size());
  firsts_.push_back(line.data());
  slots_[slot] = tag << 32 | (std::uint64_t{id} + 1);
  if (firsts_.size() * 4 > slot_count_ * 3) grow();
  return id;
}

// Twice the slots, every class put in again: only when there are more
// classes than the lines the table was made for.
void LineClassifier::grow() {
  const std::size_t count = slot_count_ * 2;
  auto* slots = zeroed_slots(count);
  if (!slots) throw std::bad_alloc();
  free_slots(slots_, slot_count_);
  slots_ = slots;
  slot_count_ = count;
  for (std::uint32_t id = 0; id < firsts_.size(); ++id) {
    const std::uint64_t hash = key_.hash(first(id));
    std::size_t slot = first_slot(hash);
    while (slots_[slot] != 0) slot = slot + 1 == slot_count_ ? 0 : slot + 1;
    slots_[slot] = (hash & 0xFFFFFFFFu) << 32 | (std::uint64_t{id} + 1);
  }
}

}  // namespace engine
