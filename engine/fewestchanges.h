// "Fewest Changes" text matching: a shortest edit script between the lines of
// two files, found by Myers' O(ND) difference algorithm in linear space, and
// where the files differ too much for that to be quick, by a bit-parallel
// longest common subsequence split as Hirschberg splits, in O(NM/64) steps.
//
// The work is split in two steps so that each step's memory can go before the
// next: classify_lines gives every line of both files a class id (equal ids for
// lines whose compared parts are equal), then fewest_changes finds the script
// on the ids alone.
//
// Errors: when memory runs out, std::bad_alloc propagates to the caller; a file
// of more than kMaxLines lines throws std::length_error. A stop request ends
// either step early with `stopped` set; what it returns then is incomplete and
// is to be discarded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// The most lines a file may hold.
inline constexpr std::size_t kMaxLines = 0x7FFFFFFE;

// Which part of a line takes part in the comparison.
struct LineCompareOptions {
  bool ignore_leading = false;   // pass over leading spaces (0x20)
  bool ignore_trailing = false;  // leave out trailing spaces (0x20)
};

// The part of `line` that is compared under `options`.
std::string_view compared_part(std::string_view line, LineCompareOptions options);

// A class id for every line of both files: two lines share an id exactly when
// their compared parts are equal. Ids run from 0 to count - 1.
struct LineClasses {
  std::vector<std::uint32_t> old_ids;
  std::vector<std::uint32_t> new_ids;
  std::uint32_t count = 0;
  bool stopped = false;
};

// Each line is its text without its line end. While it runs, holds a hash
// table of 8-byte slots, 4 slots for every 3 lines of both files (about 11
// bytes a line), and 4 bytes for every class; what it returns holds 4 bytes a
// line.
LineClasses classify_lines(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines,
                           LineCompareOptions options, const std::atomic<bool>& stop);

// One hunk of an edit script: old lines old_first .. old_first + old_count - 1
// deleted and new lines new_first .. new_first + new_count - 1 inserted in
// their place. Either count may be 0, not both.
struct Change {
  std::uint32_t old_first = 0;
  std::uint32_t old_count = 0;
  std::uint32_t new_first = 0;
  std::uint32_t new_count = 0;
  bool operator==(const Change&) const = default;
};

// Hunks in file order, none adjacent to the next: the lines between two
// hunks (and before the first, after the last) are equal pairs.
struct EditScript {
  std::vector<Change> changes;
  bool stopped = false;
};

// A shortest edit script from old_ids to new_ids (ids below id_count).
// Lines that occur in only one file are taken out before the search: they
// can never be matched, so the script stays a shortest one. Besides what it
// returns, holds about 6 bytes a line while it runs, and the search's two
// arrays of 4 bytes a diagonal, only as far as the search reaches into them;
// where the files differ much, 4 bytes a class and up to 7 bytes a line more.
// Throws std::out_of_range for an id not below id_count.
EditScript fewest_changes(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                          std::uint32_t id_count, const std::atomic<bool>& stop);

// Both steps in one: classes, then the script.
EditScript fewest_changes(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines,
                          LineCompareOptions options, const std::atomic<bool>& stop);

}  // namespace engine
