// Colours of result rows. Deleted rows lean to orange and inserted rows to
// blue, a pair that stays apart for the common kinds of colour blindness;
// lines of a moved block lean to purple and carry a stripe;
// equal rows are shaded a little. Each tint is the view's own base colour with
// some of the hue blended in, so it follows a light or a dark desktop and the
// view's text keeps its contrast. The row's text says what it is as well:
// colour is never the only sign.
#pragma once

#include "pm/rowsource.h"

#include <QColor>
#include <QPalette>

namespace pm::qt {

// A role of the list and container models: the 16-bit mask of the bytes that
// differ in a cell showing bytes (pm::RowSource::differingBytes), as a uint.
constexpr int kDifferingBytesRole = Qt::UserRole + 1;
// The mask of the byte positions where the cell's side has a gap
// (pm::RowSource::gapBytes), as a uint.
constexpr int kGapBytesRole = Qt::UserRole + 2;

struct RowTints {
  QColor deleted, inserted, equal;
  // Behind a byte that differs, and the mark under it; behind white space
  // that differs, a quieter tint.
  QColor differingByte, differingMark, differingSpace;
  // A line of a block moved elsewhere, and the stripe at its left edge that
  // says so without the colour.
  QColor moved, movedMark;
  // The hatching of an empty band facing a line of the other file, and the
  // stronger marks of an overview of where the changes lie.
  QColor band, overviewDeleted, overviewInserted;
};

RowTints rowTintsFor(const QPalette& palette);

// The background of a row of this kind; invalid (the view's own) for plain rows.
QColor tintOf(const RowTints& tints, RowSource::Kind kind);

// Contrast of two colours as WCAG defines it, from 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace pm::qt
