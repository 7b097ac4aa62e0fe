// Line classes: every line of both files read once under the comparison's
// options and given a class id, so that the walks compare lines by their ids.
// Two lines share an id exactly when the options find them equal: a class is
// found by a hash of the line as the options see it, and a line joins it only
// after a check of its bytes against the class's first line.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the comparison looks past when it compares two lines.
struct LineMatch {
  bool ignore_leading = false;       // spaces (0x20) at the start
  bool ignore_trailing = false;      // spaces (0x20) just before the end mark
  bool ignore_all_space = false;     // every white space byte
  bool ignore_space_change = false;  // a run of white space counts as one space; at the end, as none
  bool ignore_case = false;          // ASCII letters compare without their case
  bool strip_trailing_cr = false;    // the end mark (a carriage return at the end) does not count
};

// White space as the comparison takes it: space, tab, vertical tab, form
// feed and carriage return (a line feed never stands within a line).
inline bool white_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A 64-bit hash of a text, 8 bytes a step.
std::uint64_t hash_text(std::string_view text);

// How two lines compare under a LineMatch. A line is its whole text up to
// its line feed, its end mark (a final carriage return) included.
class LineKey {
 public:
  explicit LineKey(const LineMatch& match);

  // Lines that compare equal hash alike.
  std::uint64_t hash(std::string_view line) const;
  bool same(std::string_view a, std::string_view b) const;
  // Blank: every byte of the content is a space (an empty content included);
  // with white space ignored, every byte of the line is white space.
  bool blank(std::string_view line) const;

 private:
  // The bytes the comparison looks at, before white space and case are
  // folded, and whether the end mark counts beside them.
  struct Compared {
    std::string_view part;
    bool mark;
  };
  Compared compared(std::string_view line) const;

  LineMatch match_;
  bool fold_space_;
};

// Gives lines class ids, in the order they are handed to it: the old file's,
// then the new file's. Each line handed to it ends just before a NUL byte (as
// in a split image), where it stays while the classifier lives: a class keeps
// its first line's start alone. Holds a hash table of 8-byte slots, 4 for
// every 3 classes it is told to expect (twice as many each time there are
// more classes than that), and 8 bytes a class, until it is done.
class LineClassifier {
 public:
  // `expected_classes`: about as many classes as the lines will have; the
  // table grows when there are more. Throws std::bad_alloc when the table
  // cannot be had.
  LineClassifier(const LineKey& key, std::size_t expected_classes, std::size_t most_classes);
  ~LineClassifier();
  LineClassifier(const LineClassifier&) = delete;
  LineClassifier& operator=(const LineClassifier&) = delete;

  std::uint32_t class_of(std::string_view line) { return class_of(line, hash_ahead(line)); }
  // The line's hash, its slot fetched meanwhile: the class of a line hashed
  // a few lines ahead is found without waiting for memory.
  std::uint64_t hash_ahead(std::string_view line) const {
    const std::uint64_t hash = key_.hash(line);
    __builtin_prefetch(&slots_[first_slot(hash)]);
    return hash;
  }
  std::uint32_t class_of(std::string_view line, std::uint64_t hash);
  std::uint32_t count() const { return static_cast<std::uint32_t>(firsts_.size()); }
  // Whether a line is blank, and so every line of its class.
  bool blank(std::string_view line) const { return key_.blank(line); }
  // Where the first line of class `id` starts.
  const char* first_line(std::uint32_t id) const { return firsts_[id]; }

 private:
  void grow();
  std::size_t first_slot(std::uint64_t hash) const {
    return static_cast<std::size_t>(((hash >> 32) * slot_count_) >> 32);
  }

  std::string_view first(std::uint32_t id) const { return firsts_[id]; }

  const LineKey& key_;
  std::uint64_t* slots_ = nullptr;  // tag << 32 | id + 1; 0 is free
  std::size_t slot_count_ = 0;
  std::vector<const char*> firsts_;  // each class's first line, up to its NUL
};

}  // namespace engine
