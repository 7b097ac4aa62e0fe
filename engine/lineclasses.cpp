#include "engine/lineclasses.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace engine {

std::uint64_t hash_text(std::string_view text) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = text.size() * kOdd;
  const char* bytes = text.data();
  std::size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kOdd;
    hash ^= hash >> 32;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, left);
    hash = (hash ^ word) * kOdd;
  }
  // Every input bit reaches the top bits, which pick the slot.
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 29;
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 32);
}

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

// The bytes a part is compared by once white space and case are folded as
// the options say: with all white space ignored, none of it; with changes in
// its amount ignored, one space for each run of it, none for a run at the end.
void fold(std::string_view part, const LineMatch& match, std::string& out) {
  out.clear();
  const bool ignore_all = match.ignore_all_space;
  const bool one_space = match.ignore_space_change && !ignore_all;
  for (std::size_t i = 0; i < part.size();) {
    auto c = static_cast<unsigned char>(part[i]);
    if ((ignore_all || one_space) && white_space(c)) {
      while (i < part.size() && white_space(static_cast<unsigned char>(part[i]))) ++i;
      if (one_space && i < part.size()) out += ' ';
      continue;
    }
    out += static_cast<char>(match.ignore_case ? lower(c) : c);
    ++i;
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

std::uint64_t LineKey::hash(std::string_view line) const {
  const Compared c = compared(line);
  if (plain()) return hash_text(c.part) + c.mark;
  fold(c.part, match_, scratch_a_);
  return hash_text(scratch_a_) + c.mark;
}

bool LineKey::same(std::string_view a, std::string_view b) const {
  const Compared ca = compared(a);
  const Compared cb = compared(b);
  if (ca.mark != cb.mark) return false;
  if (plain()) return ca.part == cb.part;
  fold(ca.part, match_, scratch_a_);
  fold(cb.part, match_, scratch_b_);
  return scratch_a_ == scratch_b_;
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
    if (key_.same(firsts_[id], line)) return id;
  }
  const auto id = static_cast<std::uint32_t>(firsts_.size());
  firsts_.push_back(line);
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
    const std::uint64_t hash = key_.hash(firsts_[id]);
    std::size_t slot = first_slot(hash);
    while (slots_[slot] != 0) slot = slot + 1 == slot_count_ ? 0 : slot + 1;
    slots_[slot] = (hash & 0xFFFFFFFFu) << 32 | (std::uint64_t{id} + 1);
  }
}

}  // namespace engine
