#include "engine/lineclasses.h"

#include <sys/mman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace engine {

namespace {

// Both hashes of a text: two lanes of 8 bytes a step that do not wait for
// each other, mixed at the end so that every input bit reaches the top bits,
// which pick the slot.
constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kOtherOdd = 0xC2B2AE3D27D4EB4Full;

struct Lanes {
  std::uint64_t a, b;

  void add_first(std::uint64_t word) { a = (a ^ word) * kOdd; }
  void add_second(std::uint64_t word) { b = (b ^ word) * kOtherOdd; }
  void add(std::uint64_t first, std::uint64_t second) {
    add_first(first);
    add_second(second);
    a ^= a >> 32;
    b ^= b >> 29;
  }
  std::uint64_t mixed() const {
    std::uint64_t hash = (a ^ (b >> 32 | b << 32)) * kOdd;
    hash ^= hash >> 31;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 32);
  }
};

// The hash of folded bytes, fed 16 at a time, the last few (fewer than 16,
// zero behind them) as a short group, and their count at the end: a function
// of the folded bytes alone, however they were cut into groups on the way.
class GroupHash {
 public:
  void add(std::uint64_t first, std::uint64_t second) { lanes_.add(first, second); }
  std::uint64_t finish(std::uint64_t first, std::uint64_t second, std::size_t bytes) const {
    Lanes last = lanes_;
    last.add_first(first);
    last.add_second(second ^ bytes);
    return last.mixed();
  }

 private:
  Lanes lanes_{kOdd, 0};
};

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kTops = 0x8080808080808080ull;

// Eight bytes with the ASCII capitals among them made small, all at once:
// a byte's top bit tells whether it lies in 'A'..'Z'.
std::uint64_t lower_word(std::uint64_t word) {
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

// The hash of a text read in place; with `lower`, as if its capitals were
// small. Read 16 bytes a step in two lanes that do not wait for each other;
// the last bytes as the word that ends where the text ends, some of them read
// already; a text of fewer than 8 bytes as two words of 4 that may overlap,
// or fewer than 4 as its first, middle and last byte. Each is a function of
// the text's bytes and its length alone.
std::uint64_t hash_words(std::string_view text, bool lower) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  const auto word_at = [lower](const char* at) {
    const std::uint64_t word = load_word(at, 8);
    return lower ? lower_word(word) : word;
  };
  Lanes lanes{kOdd, size};
  if (size >= 8) {
    std::size_t left = size;
    for (; left > 16; bytes += 16, left -= 16) lanes.add(word_at(bytes), word_at(bytes + 8));
    if (left > 8) lanes.add_first(word_at(bytes));
    lanes.add_second(word_at(text.data() + size - 8));
  } else if (size >= 4) {
    std::uint64_t word = load_word(bytes, 4) | load_word(bytes + size - 4, 4) << 32;
    lanes.add_first(lower ? lower_word(word) : word);
  } else if (size > 0) {
    const auto byte = [bytes](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])}; };
    const std::uint64_t word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
    lanes.add_first(lower ? lower_word(word) : word);
  }
  return lanes.mixed();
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

// The top bit of each byte of `word` that is white space, all eight at once:
// no byte's sum carries into the next, as each is taken below 0x80 first.
std::uint64_t white_bytes(std::uint64_t word) {
  const std::uint64_t low7 = word & ~kTops;
  const std::uint64_t from_tab = low7 + (0x80 - '\t') * kOnes;     // top bit: at least '\t'
  const std::uint64_t past_cr = low7 + (0x80 - '\r' - 1) * kOnes;  // top bit: past '\r'
  const std::uint64_t not_space = (low7 ^ (' ' * kOnes)) + 0x7F * kOnes;  // top bit: not ' '
  return ((from_tab & ~past_cr) | ~not_space) & ~word & kTops;
}

// The low `count` bytes of a word set, for 0 < count < 8.
std::uint64_t low_bytes(unsigned count) { return ~std::uint64_t{0} >> (64 - 8 * count); }

// The bytes of `word` not flagged in `drop` (0x01 in each byte to drop),
// moved down into its low bytes in their order, and how many there are. Each
// byte moves down by the count of dropped bytes before it, taken in three
// steps of 1, 2 and 4 bytes as that count's bits say; a byte moving in a step
// never lands where one stays or another lands.
[[gnu::always_inline]] inline std::uint64_t compacted(std::uint64_t word, std::uint64_t drop, unsigned& count) {
  std::uint64_t kept = (~drop & kOnes) * 0xFF;
  std::uint64_t moves = (drop * kOnes) << 8;  // dropped bytes before each byte
  word &= kept;
#pragma GCC unroll 3
  for (unsigned step = 0; step < 3; ++step) {
    const unsigned shift = 8u << step;
    const std::uint64_t moving = ((moves >> step) & kOnes) * 0xFF & kept;
    word = (word & ~moving) | ((word & moving) >> shift);
    moves = (moves & ~moving) | ((moves & moving) >> shift);
    kept = (kept & ~moving) | (moving >> shift);
  }
  count = static_cast<unsigned>(((~drop & kOnes) * kOnes) >> 56);
  return word;
}

#if defined(__x86_64__)
// The same for 8 bytes by one byte shuffle (SSSE3): for each set of dropped
// bytes (bit i for byte i), the shuffle that moves the kept bytes down in
// their order and clears the rest, and how many are kept.
struct Shuffles {
  std::uint64_t control[256];
  std::uint8_t kept[256];
};

constexpr Shuffles make_shuffles() {
  Shuffles shuffles{};
  for (unsigned drop = 0; drop < 256; ++drop) {
    std::uint64_t control = ~std::uint64_t{0};  // a control byte with its top bit set clears its byte
    unsigned kept = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if (drop >> byte & 1) continue;
      control &= ~(std::uint64_t{0xFF} << (8 * kept));
      control |= std::uint64_t{byte} << (8 * kept);
      ++kept;
    }
    shuffles.control[drop] = control;
    shuffles.kept[drop] = static_cast<std::uint8_t>(kept);
  }
  return shuffles;
}

constexpr Shuffles kShuffles = make_shuffles();
#endif

// Folds a part's white space (and case) as the options say, 8 bytes a step,
// into the words of 8 folded bytes it hands to `Out::add`: with all white
// space ignored, none of it; with changes in its amount ignored, one space
// for each run of it, none for a run at the end; with case ignored, capitals
// made small. The white space of each word is found all at once, the first
// byte of each run made a space where runs count, the others dropped, and
// the bytes left moved together, without a branch on how many there are.
// Folded words are compared one at a time with it; the hash of every line
// folds 16 bytes a step where the processor can (hash_folded).
class Folder {
 public:
  explicit Folder(const LineMatch& match) : one_space_(!match.ignore_all_space), lower_(match.ignore_case) {}

  // The part whose bytes are folded: where a run of white space counts as
  // one space, a run at the end counts as none, and is left out first.
  std::string_view folded_part(std::string_view part) const {
    if (one_space_)
      while (!part.empty() && white_space(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
    return part;
  }

  // The folded bytes not yet handed on (fewer than 8, the first in the low
  // byte), how many, and how many in all.
  std::uint64_t rest() const { return rest_; }
  unsigned rest_count() const { return rest_count_; }
  std::size_t count() const { return count_; }

  // The first `bytes` bytes of `word`, which follow the part's bytes so far.
  template <class Out>
  void fold_word(std::uint64_t word, unsigned bytes, Out& out) {
    if (lower_) word = lower_word(word);
    std::uint64_t drop = white_bytes(word) >> 7;
    if (one_space_) {
      const std::uint64_t first = drop & ~(drop << 8 | after_white_);
      after_white_ = drop >> 56;
      word = (word & ~(first * 0xFF)) | first * ' ';
      drop &= ~first;
    }
    if (bytes < 8) drop |= kOnes & ~low_bytes(bytes);
    unsigned count = 0;
    const std::uint64_t kept = compacted(word, drop, count);
    put(kept, count, out);
  }

 private:
  // `count` bytes (at most 8) after those gathered so far.
  template <class Out>
  void put(std::uint64_t part, unsigned count, Out& out) {
    rest_ |= part << (8 * rest_count_);
    count_ += count;
    rest_count_ += count;
    if (rest_count_ < 8) return;
    out.add(rest_);
    rest_count_ -= 8;
    rest_ = rest_count_ ? part >> (8 * (count - rest_count_)) : 0;
  }

  const bool one_space_;
  const bool lower_;
  std::uint64_t after_white_ = 0;  // 1 when the last byte folded was white space
  std::uint64_t rest_ = 0;
  unsigned rest_count_ = 0;
  std::size_t count_ = 0;
};

// A part's folded words one at a time, folded as they are asked for.
class FoldedWords {
 public:
  FoldedWords(std::string_view part, const LineMatch& match)
      : folder_(match) {
    part = folder_.folded_part(part);
    at_ = part.data();
    left_ = part.size();
  }

  // The next word of 8 folded bytes; false when fewer than 8 are left.
  bool next(std::uint64_t& word) {
    while (taken_ == ready_.count) {
      if (left_ == 0) return false;
      ready_.count = 0;
      taken_ = 0;
      const auto bytes = static_cast<unsigned>(std::min<std::size_t>(left_, 8));
      folder_.fold_word(load_word(at_, bytes), bytes, ready_);
      at_ += bytes;
      left_ -= bytes;
    }
    word = ready_.words[taken_++];
    return true;
  }
  const Folder& folder() const { return folder_; }

 private:
  // A word of the part folds into one folded word at most.
  struct Ready {
    std::uint64_t words[1];
    unsigned count = 0;
    void add(std::uint64_t word) { words[count++] = word; }
  };
  Folder folder_;
  const char* at_;
  std::size_t left_;
  Ready ready_;
  unsigned taken_ = 0;
};

bool same_folded(std::string_view a, std::string_view b, const LineMatch& match) {
  FoldedWords from_a(a, match), from_b(b, match);
  for (;;) {
    std::uint64_t word_a = 0, word_b = 0;
    const bool more = from_a.next(word_a);
    if (more != from_b.next(word_b)) return false;
    if (!more) break;
    if (word_a != word_b) return false;
  }
  return from_a.folder().rest_count() == from_b.folder().rest_count() &&
         from_a.folder().rest() == from_b.folder().rest();
}

// The hash of a part's folded bytes, one word of them after another: where
// the processor has no byte shuffle.
std::uint64_t hash_folded_wordwise(std::string_view part, const LineMatch& match) {
  FoldedWords words(part, match);
  GroupHash hash;
  std::uint64_t first = 0, second = 0;
  while (words.next(first)) {
    if (!words.next(second)) return hash.finish(first, words.folder().rest(), words.folder().count());
    hash.add(first, second);
  }
  return hash.finish(words.folder().rest(), 0, words.folder().count());
}

#if defined(__x86_64__)
// Byte shuffles that move the bytes of a 16-byte block: loaded from
// slide + 16 - n, up by n places; from slide + 16 + n, down by n places;
// zeros come in. From join[n], the last 8 bytes down behind the first n.
struct Slides {
  std::int8_t slide[48];
  std::int8_t join[9][16];
};

constexpr Slides make_slides() {
  Slides slides{};
  for (int i = 0; i < 48; ++i) slides.slide[i] = static_cast<std::int8_t>(i >= 16 && i < 32 ? i - 16 : -128);
  for (int n = 0; n <= 8; ++n)
    for (int i = 0; i < 16; ++i)
      slides.join[n][i] = static_cast<std::int8_t>(i < n ? i : i - n + 8 < 16 ? i - n + 8 : -128);
  return slides;
}

alignas(16) constexpr Slides kSlides = make_slides();

[[gnu::target("ssse3")]] inline __m128i shuffle_from(const std::int8_t* control, __m128i bytes) {
  return _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(control)));
}

// The `count` (< 16) bytes at `at` as a block, zeros behind them, read
// without touching a byte outside them: `before` bytes before `at` belong to
// the same text.
[[gnu::target("ssse3")]] inline __m128i last_bytes(const char* at, std::size_t count, std::size_t before) {
  if (before + count >= 16)
    return shuffle_from(kSlides.slide + 32 - count,
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + count - 16)));
  const std::size_t low_count = std::min<std::size_t>(count, 8);
  std::uint64_t low = 0, high = 0;
  if (low_count == 8) {
    low = load_word(at, 8);
  } else if (low_count >= 4) {
    low = load_word(at, 4) | load_word(at + low_count - 4, 4) << 8 * (low_count - 4);
  } else if (low_count > 0) {
    const auto byte = [at](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])}; };
    low = byte(0) | byte(low_count / 2) << 8 * (low_count / 2) | byte(low_count - 1) << 8 * (low_count - 1);
  }
  if (count > 8) high = load_word(at + count - 8, 8) >> 8 * (16 - count);
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The same 16 bytes a step with SSSE3, the state in registers: the white
// space of 16 bytes found at once, the first byte of each run made a space
// where runs count, the bytes kept moved together by a byte shuffle from the
// table for each half and one that joins the halves, and put behind the
// folded bytes not yet hashed; each 16 of those are hashed as they fill up.
// Nothing here branches on the bytes.
template <bool kOneSpace, bool kLower>
[[gnu::target("ssse3")]] std::uint64_t hash_folded_shuffled(std::string_view part) {
  constexpr std::size_t kBlock = 16;
  GroupHash hash;
  __m128i held = _mm_setzero_si128();  // folded bytes not yet hashed, zeros behind them
  unsigned held_count = 0;
  std::size_t total = 0;
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), four = _mm_set1_epi8('\r' - '\t');
  __m128i white_before = _mm_setzero_si128();
  for (std::size_t done = 0; done < part.size(); done += kBlock) {
    const std::size_t left = part.size() - done;
    __m128i bytes;
    unsigned outside = 0;  // the bytes past the part, in its last block
    if (left >= kBlock) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part.data() + done));
    } else {
      bytes = last_bytes(part.data() + done, left, done);
      outside = 0xFFFFu << left & 0xFFFFu;
    }
    if constexpr (kLower) {
      const __m128i from_a = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
      const __m128i capital = _mm_cmpeq_epi8(_mm_min_epu8(from_a, _mm_set1_epi8('Z' - 'A')), from_a);
      bytes = _mm_add_epi8(bytes, _mm_and_si128(capital, _mm_set1_epi8('a' - 'A')));
    }
    const __m128i from_tab = _mm_sub_epi8(bytes, tab);
    __m128i white =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(_mm_min_epu8(from_tab, four), from_tab));
    if constexpr (kOneSpace) {
      const __m128i first = _mm_andnot_si128(_mm_alignr_epi8(white, white_before, 15), white);
      white_before = white;
      bytes = _mm_or_si128(_mm_andnot_si128(first, bytes), _mm_and_si128(first, space));
      white = _mm_andnot_si128(first, white);
    }
    const unsigned drop = static_cast<unsigned>(_mm_movemask_epi8(white)) | outside;
    const unsigned low = drop & 0xFF, high = drop >> 8;
    const __m128i control = _mm_set_epi64x(static_cast<long long>(kShuffles.control[high] | 0x0808080808080808ull),
                                           static_cast<long long>(kShuffles.control[low]));
    const unsigned low_kept = kShuffles.kept[low];
    const unsigned kept = low_kept + kShuffles.kept[high];
    const __m128i gathered = shuffle_from(kSlides.join[low_kept], _mm_shuffle_epi8(bytes, control));
    // The gathered bytes behind those held, and those that did not fit.
    const __m128i joined = _mm_or_si128(held, shuffle_from(kSlides.slide + 16 - held_count, gathered));
    const __m128i over = shuffle_from(kSlides.slide + 32 - held_count, gathered);
    const bool full = held_count + kept >= kBlock;
    const std::uint64_t first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(joined));
    const std::uint64_t second = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(joined, joined)));
    GroupHash added = hash;
    added.add(first, second);
    if (full) hash = added;
    held = _mm_or_si128(over, _mm_and_si128(joined, _mm_set1_epi8(static_cast<char>(full - 1))));
    held_count = (held_count + kept) % kBlock;
    total += kept;
  }
  const std::uint64_t first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(held));
  const std::uint64_t second = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(held, held)));
  return hash.finish(first, second, total);
}
#endif

// The hash of a part's folded bytes (see Folder): a function of those bytes
// alone, whichever way it is reached.
std::uint64_t hash_folded(std::string_view part, const LineMatch& match) {
  part = Folder(match).folded_part(part);
#if defined(__x86_64__)
  if (__builtin_cpu_supports("ssse3")) {
    if (match.ignore_all_space)
      return match.ignore_case ? hash_folded_shuffled<false, true>(part) : hash_folded_shuffled<false, false>(part);
    return match.ignore_case ? hash_folded_shuffled<true, true>(part) : hash_folded_shuffled<true, false>(part);
  }
#endif
  return hash_folded_wordwise(part, match);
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
