// The latest run's text results laid out for two panes side by side (a new
// run replaces the rows of the one before): every line of both files on a row, matched lines on the same row, a run of deleted or inserted
// lines facing an empty band or the lines that took their place. Built from
// the matched lines and the reports of the result store as they are handed
// over, so it grows while a run goes on; one block per stretch of matched
// lines and one per change, never a record per line.
#pragma once

#include "engine/resultstore.h"
#include "engine/pairing.h"
#include "engine/textedits.h"
#include "engine/words.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// What one side of a row holds. passed: a line the comparison neither matched
// nor reported (a blank line it passed over).
enum class SideKind : std::uint8_t { band, passed, equal, deleted, inserted };

struct SideLine {
  SideKind kind = SideKind::band;
  std::uint32_t line = 0;  // counted from 0, as in the reports; none for a band
  // A line of a block moved elsewhere: its partner is the same line at the
  // block's other end, in the other file.
  bool moved = false;
  std::uint32_t partner = 0;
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
  // The encoding of the file a row's side shows.
  Encoding encoding(size_t index, bool new_side) const;

  // The first row of the next change after row `after` (SIZE_MAX: from the
  // start), or of the last change that starts before row `before`; SIZE_MAX
  // when there is none. A change is a block of deleted and inserted lines.
  size_t next_change(size_t after) const;
  size_t previous_change(size_t before) const;
  // The changes in order: how many there are, and the first row of each.
  size_t change_count() const { return changes_.size(); }
  size_t change_first_row(size_t change) const { return static_cast<size_t>(blocks_[changes_[change]].first_row); }
  // Whether rows first to last (inclusive) hold deleted or inserted lines.
  struct Changes {
    bool deleted = false, inserted = false;
  };
  Changes changes_among(size_t first, size_t last) const;
  // The change whose rows hold row `row`; SIZE_MAX when the row is in none.
  size_t change_of_row(size_t row) const;
  // The lines of both files that change `change` covers, as the files stood
  // when compared.
  ChangeLines change_lines(size_t change) const;

  // Shows changes taken across at once, before the edited files are compared
  // again: each change (numbered as change_lines numbers them) becomes
  // matched lines, the target file's later lines move by the lines the copy
  // added or took away, and from then on every line's text is read from the
  // edited images. A moved block with an end in a copied change is no longer
  // moved. The results' updates wait until release().
  void take_copy(std::span<const size_t> changes, CopyDirection direction, const TextEdits& edits);
  // The rows as they stand, to be shown again when the edited images are
  // once more what they are now (an undo or redo back to them).
  struct Kept;
  Kept kept() const;
  // Shows kept rows for the edited images, their text read from them, as a
  // copy shows, until release().
  void show_kept(const Kept& rows, const TextEdits& edits);
  // Rows show a copy the results do not have yet.
  bool held() const { return edits_ != nullptr; }
  // Lets go of the copy shown (and of the edited images): the next update()
  // takes the results in anew.
  void release();
  // Lines the rows show deleted, inserted and matched.
  struct Totals {
    std::uint64_t deleted = 0, inserted = 0, equal = 0;
  };
  Totals totals() const;

  // The row of the other end of a moved line on that side of a row;
  // SIZE_MAX when the line was not moved.
  size_t partner_row(size_t index, bool new_side) const;
  // The blocks found moved in a run, once it has ended.
  size_t moved_blocks(size_t run) const { return run < moved_in_run_.size() ? moved_in_run_[run] : 0; }

 private:
  // A stretch of matched lines (equal), or a change: the lines of both files
  // between two stretches, each deleted or inserted, or passed over when the
  // comparison neither matched nor reported it. While a change grows its rows
  // pair its old and new lines in order, the shorter side ending in a band;
  // once it is whole, similar lines face each other (pair_lines): its rows
  // are then layouts_[layout.first .. layout.end).
  struct Block {
    std::uint64_t first_row = 0;
    std::uint32_t run = 0;
    bool equal = false;
    std::uint32_t old_first = 0, new_first = 0;
    std::uint32_t old_count = 0, new_count = 0;
    std::uint32_t deleted = 0, inserted = 0;
    // The lines passed over: passed_old_[old_passed.first .. old_passed.end), and so on.
    struct Range {
      std::uint32_t first = 0, end = 0;
    } old_passed, new_passed;
    Range layout;

    std::uint64_t rows() const {
      return layout.end > layout.first ? layout.end - layout.first : std::max(old_count, new_count);
    }
    std::uint64_t end_row() const { return first_row + rows(); }
    bool changed() const { return deleted || inserted; }
  };
  // How far the results have been taken in.
  struct Reading {
    size_t run = 0;
    bool started = false;
    size_t next_match = 0, next_report = 0;
    std::uint32_t old_at = 0, new_at = 0;  // the first lines not in a block
    bool change_open = false;              // the last block is a change still growing
  };
  // What a run's text is read from.
  struct RunLines {
    std::shared_ptr<const Image> image[2];
    std::shared_ptr<const ImageLines> lines[2];
  };
  // A line of a change, kept until its run ends to find the blocks moved.
  struct ChangedLine {
    std::uint32_t line = 0;
    std::uint32_t block = 0;
    std::uint64_t hash = 0;
    bool blank = false;
  };
  // A run of old lines found again, unchanged, as a run of new lines elsewhere.
  struct Move {
    std::uint32_t run = 0, old_first = 0, new_first = 0, count = 0;
  };
  // The last line read on one side, so that reading the next costs one step.
  struct LineCursor {
    std::uint32_t run = ~std::uint32_t{0};
    std::uint32_t image_line = 0;
    const char* text = nullptr;
  };

  void reset();
  void take_in(const TextResults::RunFacts& facts);
  void take_reports_before(std::uint64_t key, size_t end_report);
  void take_report(const TextReport& report);
  Block& open_change();
  void close_change_at(std::uint32_t old_line, std::uint32_t new_line);
  void add_equal(const MatchRun& match);
  void close_run(const TextResults::RunFacts& facts);
  void lay_out_change(size_t block_index, bool keep);
  void find_moves(std::uint32_t run);
  const Move* move_of(std::uint32_t run, bool new_side, std::uint32_t line) const;
  size_t row_of(std::uint32_t run, bool new_side, std::uint32_t line) const;
  std::string_view line_text(std::uint32_t run, bool new_side, std::uint32_t line) const;
  size_t block_of(size_t row) const;
  SideLine side_of(const Block& block, std::uint64_t k, bool new_side) const;
  const char* line_start(std::uint32_t run, bool new_side, std::uint32_t line) const;
  void shift_after_copy(const std::vector<bool>& copied, bool to_new);
  std::vector<std::uint32_t> drop_moves_into(const std::vector<bool>& copied);
  void index_moves_by_new();
  void hold(const TextEdits& edits);

  const TextResults& results_;
  std::uint64_t clears_ = 0;
  std::vector<Block> blocks_;
  std::vector<size_t> changes_;  // the blocks that hold deleted or inserted lines
  std::vector<std::uint32_t> passed_[2];
  std::vector<RunLines> runs_;
  Reading at_;
  std::uint64_t rows_ = 0;
  std::vector<PairedRow> layouts_;
  std::vector<ChangedLine> changed_lines_[2];  // of the run being read
  bool too_many_changed_lines_ = false;
  std::vector<Move> moves_;                   // by run and old line
  std::vector<std::uint32_t> moves_by_new_;   // moves_ by run and new line
  std::vector<std::uint32_t> moved_in_run_;
  mutable LineCursor cursors_[2];
  const TextEdits* edits_ = nullptr;  // set while a copy is shown
  Encoding held_encodings_[2] = {Encoding::utf8, Encoding::utf8};

 public:
  struct Kept {
    std::vector<Block> blocks;
    std::vector<size_t> changes;
    std::vector<std::uint32_t> passed[2];
    std::vector<PairedRow> layouts;
    std::vector<Move> moves;
    std::uint64_t rows = 0;

    size_t bytes() const {
      return blocks.size() * sizeof(Block) + changes.size() * sizeof(size_t) +
             (passed[0].size() + passed[1].size()) * sizeof(std::uint32_t) + layouts.size() * sizeof(PairedRow) +
             moves.size() * sizeof(Move);
    }
  };
};


}  // namespace engine
