/*
 * Mixes fixed hues into the palette's active Base colour to get the tints of result rows.
 * rowTintsFor builds the whole set in one call and keeps nothing, so a caller holding a set must
 * ask again when the palette changes. The luminance of the base decides between the shares for
 * dark and for light desktops, and tintOf picks from a finished set by row kind.
 */
#include "pm/qt/rowtint.h"

#include <cmath>

namespace pm::qt {
namespace {

const QColor kOrange(230, 120, 0);
const QColor kBlue(0, 114, 230);
const QColor kPurple(150, 70, 200);

// `share` of `hue` over `base`.
QColor blend(const QColor& base, const QColor& hue, double share) {
  // Share 0 keeps the base and 1 gives the hue: the green of white under orange at 0.22 is 255 +
  // (120 - 255) * 0.22 = 225.3, so 225.
  auto mix = [share](int b, int h) { return static_cast<int>(std::lround(b + (h - b) * share)); };
  return QColor(mix(base.red(), hue.red()), mix(base.green(), hue.green()), mix(base.blue(), hue.blue()));
}

// The channels are made linear before they are weighted; the weights add up to 1, so black gives 0
// and white 1.
double luminance(const QColor& c) {
  auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Mid grey (128, 128, 128) has a luminance of about 0.216 and so still counts as light.
bool isDark(const QColor& c) { return luminance(c) < 0.2; }

}  // namespace

RowTints rowTintsFor(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor text = palette.color(QPalette::Active, QPalette::Text);
  // On a dark base a hue shows at a smaller share than on a light one, and
  // more of it would take the contrast from the light text.
  const bool dark = isDark(base);
  const double row = dark ? 0.28 : 0.22;
  RowTints tints;
  tints.deleted = blend(base, kOrange, row);
  tints.inserted = blend(base, kBlue, row);
  tints.equal = blend(base, text, 0.06);
  tints.differingByte = blend(base, kOrange, dark ? 0.4 : 0.45);
  tints.differingMark = dark ? blend(kOrange, Qt::white, 0.3) : blend(kOrange, Qt::black, 0.35);
  tints.differingSpace = blend(base, kOrange, dark ? 0.33 : 0.32);
  tints.moved = blend(base, kPurple, row);
  tints.movedMark = dark ? blend(kPurple, Qt::white, 0.35) : blend(kPurple, Qt::black, 0.2);
  tints.band = blend(base, text, dark ? 0.3 : 0.25);
  tints.overviewDeleted = blend(base, kOrange, 0.85);
  tints.overviewInserted = blend(base, kBlue, 0.85);
  return tints;
}

QColor tintOf(const RowTints& tints, RowSource::Kind kind) {
  switch (kind) {
    case RowSource::Kind::deleted:
      return tints.deleted;
    case RowSource::Kind::inserted:
      return tints.inserted;
    case RowSource::Kind::equal:
      return tints.equal;
    case RowSource::Kind::plain:
      break;
  }
  return {};
}

double contrastRatio(const QColor& a, const QColor& b) {
  // The lighter colour goes on top, so the order of the arguments does not matter; white and black
  // give 1.05 / 0.05 = 21.
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

}  // namespace pm::qt
