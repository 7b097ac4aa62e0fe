// What the result views show, read from the results: the text reports and the
// hex rows one row each, and the side-by-side rows, each formatted only when
// drawn or read.
#pragma once

#include "engine/resultstore.h"
#include "engine/sidebyside.h"
#include "pm/pairsource.h"
#include "pm/pm.h"
#include "pm/rowsource.h"
#include "run/alignedresults.h"

#include <cstdint>
#include <string>
#include <string_view>

// Each tab of a line's text shown as the spaces up to the next multiple of
// `width` columns, counted from the start of the text (a character of several
// UTF-8 bytes takes one column). Width 0 leaves the text as it is.
std::string expand_tabs(std::string_view text, unsigned width);

// A Latin-1 file's text made UTF-8 for display; other text as it is. The
// bytes compared, copied and written stay the file's.
std::string shown_in_utf8(std::string text, engine::Encoding encoding);

// The text reports, one row each. With a tab width set, the view shows the
// tabs of the reported line expanded; the row's text (printed, copied) and
// batch output keep the tab bytes.
class TextRowSource : public pm::RowSource {
 public:
  TextRowSource(const engine::TextResults& results, const USHORT& tab_width)
      : results_(results), tab_width_(tab_width) {}
  size_t rowCount() const override { return results_.shown(); }
  std::string rowText(size_t row, size_t column) const override;
  std::string shownText(size_t row, size_t column) const override;
  Kind rowKind(size_t row) const override;
  std::string accessibleText(size_t row) const override;

 private:
  const engine::TextResults& results_;
  const USHORT& tab_width_;  // the setting, read at each draw
};

// The hex rows, one row each in five columns: offset, old hex, old data, new
// hex, new data.
class HexRowSource : public pm::RowSource {
 public:
  explicit HexRowSource(const engine::HexResults& results) : results_(results) {}
  size_t rowCount() const override { return results_.shown(); }
  std::string rowText(size_t row, size_t column) const override;
  std::uint16_t differingBytes(size_t row) const override;
  // The old and new bytes, as hex digits and as characters.
  bool showsBytes(size_t column) const override { return column >= 1 && column <= 4; }
  std::string accessibleText(size_t row) const override;

 private:
  const engine::HexResults& results_;
};

// The rows of an aligned hex run in the same five columns: both offsets in
// the first, a side without bytes blank. The bytes are read from the files as
// a row is drawn; the last row read is kept for the columns after the first.
class AlignedRowSource : public pm::RowSource {
 public:
  explicit AlignedRowSource(const run::AlignedResults& results) : results_(results) {}
  size_t rowCount() const override { return results_.rows(); }
  std::string rowText(size_t row, size_t column) const override;
  std::uint16_t differingBytes(size_t row) const override;
  // Where one side lacks the bytes the other has (an insertion, a deletion,
  // a changed run of unequal lengths).
  std::uint16_t gapBytes(size_t row, size_t column) const override;
  bool showsBytes(size_t column) const override { return column >= 1 && column <= 4; }
  std::string accessibleText(size_t row) const override;

 private:
  const run::AlignedResults::RowBytes& bytes(size_t row) const;

  const run::AlignedResults& results_;
  mutable size_t cached_row_ = static_cast<size_t>(-1);
  mutable run::AlignedResults::RowBytes cached_;
};

// The bytes of a line the view shows at most: a line of megabytes would make
// every paint of its row slow. Copying and Find read the whole line.
constexpr size_t kMostShownLineBytes = 4096;

class SideBySideSource : public pm::PairSource {
 public:
  SideBySideSource(const engine::Alignment& alignment, const USHORT& tab_width)
      : alignment_(alignment), tab_width_(tab_width) {}

  size_t rowCount() const override { return alignment_.rows(); }
  Row row(size_t index) const override;
  Changes changesAmong(size_t first, size_t last) const override;
  std::string accessibleText(size_t index) const override;
  size_t partnerRow(size_t index, Side side) const override;

 private:
  Cell cell(size_t index, const engine::SideLine& side, bool new_side, unsigned tab_width) const;

  const engine::Alignment& alignment_;
  const USHORT& tab_width_;  // the setting, read at each draw
};
