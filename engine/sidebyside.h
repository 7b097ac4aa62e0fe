// The text results laid out for two panes side by side: every line of both
// files on a row, matched lines on the same row, a run of deleted or inserted
// lines facing an empty band or the lines that took their place. Built from
// the matched lines and the reports of the result store as they are handed
// over, so it grows while a run goes on; one block per stretch of matched
// lines and one per change, never a record per line.
#pragma once

#include "engine/resultstore.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// What one side of a row holds. passed: a line the comparison neither matched
// nor reported (a blank line it passed over).
enum class SideKind : std::uint8_t { band, passed, equal, deleted, inserted };

struct SideLine {
  SideKind kind = SideKind::band;
  std::uint32_t line = 0;  // counted from 0, as in the reports; none for a band
};

struct AlignedRow {
  SideLine old_side, new_side;
  std::uint32_t run = 0;  // the comparison run the row belongs to
};

class Alignment {
 public:
  explicit Alignment(const TextResults& results) : results_(results) {}

  enum class Update { none, grown, replaced };
  // Takes in what the results handed over since the last call. grown: rows
  // were added, and the last rows before may have changed (a change still
  // being reported grows); replaced: the results were emptied.
  Update update();

  size_t rows() const;
  AlignedRow row(size_t index) const;
  // The text of one side's line up to its end mark; empty for a band and for
  // a blank line that the comparison took out of its image. Stays valid until
  // the results are emptied.
  std::string_view text(size_t index, bool new_side) const;

  // The first row of the next change after row `after` (SIZE_MAX: from the
  // start), or of the last change that starts before row `before`; SIZE_MAX
  // when there is none. A change is a block of deleted and inserted lines.
  size_t next_change(size_t after) const;
  size_t previous_change(size_t before) const;
  // Whether rows first to last (inclusive) hold deleted or inserted lines.
  struct Changes {
    bool deleted = false, inserted = false;
  };
  Changes changes_among(size_t first, size_t last) const;

 private:
  const TextResults& results_;
};

// The bytes of two lines that differ: the spans of each line left over once
// their longest common sequence of bytes is taken away. Bounded: when the
// lines differ in more than a few hundred places, or their differing middles
// are long, the whole middle between their common start and end is the span.
struct ByteSpan {
  size_t first = 0, count = 0;
  bool operator==(const ByteSpan&) const = default;
};
struct LineChanges {
  std::vector<ByteSpan> old_spans, new_spans;
};
LineChanges changed_bytes(std::string_view old_text, std::string_view new_text);

}  // namespace engine
