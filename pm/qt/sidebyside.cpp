/*
 * Shows a side-by-side control as a table with a number and a text column for each file and a
 * gutter between them, beside a strip that maps the changes of the whole comparison.
 * SideBySideMirror receives the control's changes and passes them to the model, the selection and
 * the strip; the model queues its refresh, so many changes in one turn cost one update. Rows are
 * read from the control's source when they are asked for, and the delegate paints them. Input goes
 * back as messages to the window, while the top row and page size are written straight into the
 * control's data.
 */
#include "pm/qt/sidebyside.h"

#include "pm/qt/rowtext.h"
#include "pm/qt/selection.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <string_view>

namespace pm::qt {

namespace {

// A view counts its rows in an int.
constexpr size_t kMostRows = INT_MAX;
// Rows kept read: a few screenfuls of the tallest screen.
constexpr size_t kMostRowsKept = 1024;
constexpr int kStripWidth = 14;
// Digits a number column has room for at least.
constexpr int kLeastDigits = 3;

// Null when the window is gone or is another kind of control. Queued calls and paints can come at
// such a time, so the callers test the result.
SideBySideData* sideBySideOf(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? w->as<SideBySideData>() : nullptr;
}

// A move outranks the kind: a deleted line that was moved gets the moved tint. Plain cells get an
// invalid colour, which data() turns into no background at all.
QColor tintOfCell(const RowTints& tints, const PairSource::Cell& cell) {
  if (cell.moved_to != 0) return tints.moved;
  switch (cell.kind) {
    case PairSource::Kind::deleted:
      return tints.deleted;
    case PairSource::Kind::inserted:
      return tints.inserted;
    case PairSource::Kind::equal:
      return tints.equal;
    case PairSource::Kind::band:
      return tints.band;
    case PairSource::Kind::plain:
      break;
  }
  return {};
}

bool isTextColumn(int column) {
  return column == SideBySideModel::oldText || column == SideBySideModel::newText;
}

// True inside a UTF-8 character: for the bytes C3 A9 it is false at C3 and true at A9. It is false
// at the end of the text, which stops a loop that widens forward.
bool continues(std::string_view text, size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Zero has one digit, 999 has three and 1000 has four.
int digitsOf(size_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

SideBySideModel::SideBySideModel(HWND hwnd, QObject* parent) : QAbstractTableModel(parent), hwnd_(hwnd) {}

SideBySideData* SideBySideModel::control() const { return sideBySideOf(hwnd_); }

// Answers with the rows the view has been told of, not the control's present count. The two differ
// until refresh() has run, and Qt needs the count to change only between its begin and end calls.
int SideBySideModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int SideBySideModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// The gutter would count as the old file here; data() deals with it before asking for a side.
PairSource::Side SideBySideModel::sideOf(int column) {
  return column < newNumber ? PairSource::Side::old_file : PairSource::Side::new_file;
}

// Reads a row at its first use and keeps it. The pointer is good only until kept_ is cleared,
// which happens here when it is full and in refresh(), so use it before asking for another row.
const PairSource::Row* SideBySideModel::rowAt(size_t row) const {
  const SideBySideData* sbs = control();
  // Both counts are tested because the control's source may have shrunk while the refresh for it
  // is still queued.
  if (!sbs || !sbs->source || row >= shown_ || row >= sbs->source->rowCount()) return nullptr;
  if (auto it = kept_.find(row); it != kept_.end()) return &it->second;
  if (kept_.size() >= kMostRowsKept) kept_.clear();
  return &kept_.emplace(row, sbs->source->row(row)).first->second;
}

QVariant SideBySideModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const size_t r = static_cast<size_t>(index.row());
  const int column = index.column();
  // The spoken text belongs to the whole row, so each column gives the same. It comes from the
  // source directly, past the kept rows.
  if (role == Qt::AccessibleTextRole) {
    const SideBySideData* sbs = control();
    if (!sbs || !sbs->source || r >= shown_ || r >= sbs->source->rowCount()) return {};
    return shownUtf8(sbs->source->accessibleText(r), shownCharacters_);
  }
  const PairSource::Row* row = rowAt(r);
  if (!row) return {};
  if (column == gutter) {
    if (role == Qt::ToolTipRole && row->change_starts)
      return QStringLiteral("Copy this change to the old file (left arrow) or to the new file (right arrow)");
    return {};
  }
  const PairSource::Cell& cell = row->cell(sideOf(column));
  switch (role) {
    case Qt::DisplayRole:
      if (isTextColumn(column)) return shownUtf8(cell.text, shownCharacters_);
      // A band has no line of its own and 0 stands for no number; both leave the cell blank.
      if (cell.kind == PairSource::Kind::band || cell.number == 0) return QString();
      // A moved line's number points to where its other end lies.
      if (cell.moved_to != 0) return movedArrow(r, sideOf(column)) + QString::number(cell.number);
      return QString::number(cell.number);
    case Qt::ToolTipRole:
      return movedTip(cell, sideOf(column));
    // The delegate also asks for this role, to learn whether a selected cell has a tint and needs
    // its frame.
    case Qt::BackgroundRole: {
      const QColor tint = tintOfCell(tints_, cell);
      if (!tint.isValid()) return {};
      // A band holds nothing: hatched, so that it reads as empty on any base.
      return QBrush(tint, cell.kind == PairSource::Kind::band ? Qt::BDiagPattern : Qt::SolidPattern);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue((isTextColumn(column) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
      return {};
  }
}

// The arrow gives the direction within the table: for row 10 with its partner in row 4 it points
// up. Without a partner row there is no arrow, only the number.
QString SideBySideModel::movedArrow(size_t row, PairSource::Side side) const {
  const SideBySideData* sbs = control();
  const size_t partner = sbs && sbs->source ? sbs->source->partnerRow(row, side) : SIZE_MAX;
  if (partner == SIZE_MAX) return {};
  return partner < row ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ");
}

QString SideBySideModel::movedTip(const PairSource::Cell& cell, PairSource::Side side) {
  if (cell.moved_to == 0) return {};
  const QString there = QString::number(cell.moved_to);
  const QString where = side == PairSource::Side::old_file ? QStringLiteral("Moved to new line %1").arg(there)
                                                           : QStringLiteral("Moved from old line %1").arg(there);
  return where + QStringLiteral(" \u2014 double-click or press Enter to go there");
}

void SideBySideModel::setTints(const RowTints& tints) {
  tints_ = tints;
  // With no rows there is no last index to name, so nothing is sent.
  if (shown_ > 0) emit dataChanged(index(0, 0), index(static_cast<int>(shown_ - 1), kColumns - 1));
}

// The first call in a turn queues the refresh and further ones join it, so a control filled row by
// row does not update the view for each row.
void SideBySideModel::contentChanged() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { refreshNow(); }, Qt::QueuedConnection);
}

// Runs a waiting refresh at once, for a caller that needs the rows now. The queued call still
// arrives, but finds scheduled_ false and does nothing.
void SideBySideModel::refreshNow() {
  if (scheduled_) refresh();
}

// Chooses the smallest update the view can take: a reset when the rows are others, a repaint when
// the count is the same, an insertion when rows were added at the end.
void SideBySideModel::refresh() {
  scheduled_ = false;
  const SideBySideData* sbs = control();
  if (!sbs) return;
  // Every change may have changed the last rows read.
  kept_.clear();
  const size_t count = std::min(sbs->rowCount(), kMostRows);
  // Fewer rows, another source or a new reshape count mean that the old row numbers no longer name
  // the same rows, so the view has to start afresh.
  if (sbs->reshapes != reshapes_ || sbs->source != source_ || count < shown_) {
    beginResetModel();
    reshapes_ = sbs->reshapes;
    source_ = sbs->source;
    shown_ = count;
    endResetModel();
    if (shapeChanged) shapeChanged(true);
    return;
  }
  if (count == shown_) {
    // Nothing was added: the rows changed in place (another tab width), and
    // every row in view is drawn anew.
    if (shown_ > 0) emit dataChanged(index(0, 0), index(static_cast<int>(shown_ - 1), kColumns - 1));
    return;
  }
  // The row that was last may read differently now that others follow it, so it is drawn again
  // along with the new ones.
  if (shown_ > 0) {
    const int last = static_cast<int>(shown_ - 1);
    emit dataChanged(index(last, 0), index(last, kColumns - 1));
  }
  // Qt takes the first and last new row, both included: going from 100 rows to 150 announces 100
  // to 149. shown_ has to change between the two calls, since rowCount() answers from it.
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(count - 1));
  shown_ = count;
  endInsertRows();
  if (shapeChanged) shapeChanged(false);
}

SideBySideDelegate::SideBySideDelegate(const SideBySideModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// The view's background, tint, selection and focus as for any cell; then the
// changed bytes, then the text, clipped to the cell.
void SideBySideDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The text is taken out of the option before the style draws the cell, or it would appear twice:
  // once from the style without the sideways shift, once from below.
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  // Repeats the margin a style leaves around item text, so that text and change marks start where
  // a plain cell's text would.
  QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  textRect.adjust(margin, 0, -margin, 0);
  const bool selected = opt.state.testFlag(QStyle::State_Selected);
  const QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  const QColor textColour = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

  painter->save();
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  // May be null when the control has changed since the last refresh; the cell is then drawn
  // without its change marks.
  const PairSource::Row* row = model_->rowAt(static_cast<size_t>(index.row()));
  if (index.column() == SideBySideModel::gutter) {
    if (row && row->change_starts) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(textColour);
      paintArrows(painter, opt);
    }
    painter->restore();
    return;
  }
  if (row && isTextColumn(index.column())) {
    const auto side = index.column() == SideBySideModel::oldText ? PairSource::Side::old_file
                                                                  : PairSource::Side::new_file;
    // The marks must move by the same shift as the text drawn later, or they would lie behind the
    // wrong characters.
    const auto* table = dynamic_cast<const SideBySideTable*>(opt.widget);
    const QRect shifted = textRect.translated(table ? -table->textShift() : 0, 0);
    paintChanges(painter, opt, shifted, row->cell(side), static_cast<size_t>(text.toUtf8().size()), selected);
    // A moved line says so by a stripe at its left edge, not by its colour alone.
    if (row->cell(side).moved_to != 0)
      painter->fillRect(QRect(opt.rect.left(), opt.rect.top(), 3, opt.rect.height()),
                        selected ? textColour : model_->tints().movedMark);
  }
  painter->setPen(textColour);
  const QFontMetrics metrics(opt.font);
  const int baseline = textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
  // Numbers are set against the right edge; text columns replace this x with the left edge less
  // the shift.
  int x = textRect.right() + 1 - metrics.horizontalAdvance(text);
  if (isTextColumn(index.column())) {
    x = textRect.left();
    if (const auto* table = dynamic_cast<const SideBySideTable*>(opt.widget)) {
      x -= table->textShift();
      // The cell's margins are added to the text's width, so that fitShift() can compare the
      // result with a whole column's width.
      table->textDrawn(metrics.horizontalAdvance(text) + opt.rect.width() - textRect.width());
    }
  }
  painter->drawText(QPoint(x, baseline), text);
  if (const auto* table = dynamic_cast<const SideBySideTable*>(opt.widget); table && isTextColumn(index.column()))
    frameFound(painter, metrics, text, foundTextIn(table->hwnd(), index.row()), x, opt.rect, textColour);
  painter->restore();
  // Drawn last and after the painter is restored, so neither the text nor the clipping above
  // affects the frame.
  if (selected && index.data(Qt::BackgroundRole).isValid()) frameSelectedTint(painter, opt, index.column());
}

// Two arrows side by side, in the text's colour: the left one points to the
// old file, the right one to the new file.
void SideBySideDelegate::paintArrows(QPainter* painter, const QStyleOptionViewItem& option) const {
  painter->setRenderHint(QPainter::Antialiasing, false);
  const QRect r = option.rect;
  // For a gutter 36 wide and a row 18 high the arrows are 12 high and 7 wide: the left tip lies at
  // 6 with its base at 12, the right tip at 30 with its base at 24. Each stays in its own half,
  // which is how mousePressEvent() tells them apart.
  const int half = r.width() / 2;
  const int height = std::max(4, r.height() - 6);
  const int width = std::max(3, std::min(half - 4, height / 2 + 1));
  const int top = r.top() + (r.height() - height) / 2, middle = top + height / 2;
  auto arrow = [&](int tip, int base) {
    const QPoint points[] = {{tip, middle}, {base, top}, {base, top + height}};
    painter->drawPolygon(points, 3);
  };
  const int leftCentre = r.left() + half / 2, rightCentre = r.left() + half + half / 2;
  arrow(leftCentre - width / 2, leftCentre + width / 2);
  arrow(rightCentre + width / 2, rightCentre - width / 2);
}

// Spans are byte offsets into UTF-8 text: each is widened to whole characters
// and measured piece by piece from the previous one, never past the bytes
// shown or the cell's edge.
void SideBySideDelegate::paintChanges(QPainter* painter, const QStyleOptionViewItem& option, const QRect& textRect,
                                      const PairSource::Cell& cell, size_t shownBytes, bool selected) const {
  if (cell.changed.empty()) return;
  const QFontMetrics metrics(option.font);
  const RowTints& tints = model_->tints();
  const QColor textColour = option.palette.color(QPalette::HighlightedText);
  const std::string_view text(cell.text.data(), std::min(cell.text.size(), shownBytes));
  // Bytes up to here are already accounted for in x, so each span measures only the gap before it
  // and itself. This relies on the spans coming in ascending order.
  size_t measured = 0;
  int x = textRect.left();
  for (const PairSource::Span& span : cell.changed) {
    // Clipping comes before widening. In "aéb" the é takes bytes 1 and 2, so a span of byte 2
    // alone grows to bytes 1 up to 3 and marks the whole letter.
    size_t first = std::min(span.first, text.size());
    size_t end = std::min(span.first + span.count, text.size());
    while (first > 0 && continues(text, first)) --first;
    while (continues(text, end)) ++end;
    // Drops a span that is empty after clipping, and one that widening has made overlap the span
    // before, as when two spans lie within one character.
    if (first < measured || first >= end) continue;
    auto piece = [&text](size_t from, size_t to) {
      return QString::fromUtf8(text.data() + from, static_cast<qsizetype>(to - from));
    };
    x += metrics.horizontalAdvance(piece(measured, first));
    const int width = metrics.horizontalAdvance(piece(first, end));
    const QRect changed(x, option.rect.top(), width, option.rect.height());
    // On the selection's colour a fill would hide that the row is selected, so the change is
    // outlined in the highlighted text's colour, dotted for white space.
    if (selected) {
      painter->setPen(span.space ? QPen(textColour, 1, Qt::DotLine) : QPen(textColour));
      painter->drawRect(changed.adjusted(0, 1, -1, -2));
    } else if (span.space) {
      // White space that differs: a quieter tint and a dotted mark.
      painter->fillRect(changed, tints.differingSpace);
      painter->setPen(QPen(tints.differingMark, 1, Qt::DotLine));
      painter->drawLine(x, changed.bottom() - 1, x + width - 1, changed.bottom() - 1);
    } else {
      painter->fillRect(changed, tints.differingByte);
      // The mark says "changed" without the colour too.
      painter->fillRect(QRect(x, changed.bottom() - 1, width, 2), tints.differingMark);
    }
    x += width;
    measured = end;
    // Later spans lie further right and could not be seen; stopping spares measuring the rest of a
    // long line.
    if (x > option.rect.right()) break;
  }
}

// A selection colour near the tint's hue would hardly show: the selected row
// is framed, each cell drawing its part of the frame.
void SideBySideDelegate::frameSelectedTint(QPainter* painter, const QStyleOptionViewItem& option, int column) const {
  const QRect r = option.rect.adjusted(0, 0, -1, -1);
  painter->save();
  painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
  painter->drawLine(r.topLeft(), r.topRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  if (column == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
  if (column == SideBySideModel::kColumns - 1) painter->drawLine(r.topRight(), r.bottomRight());
  painter->restore();
}

SideBySideTable::SideBySideTable(HWND hwnd, QWidget* parent) : QTableView(parent), hwnd_(hwnd) {
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  // The top row is the scroll bar's value.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the panes for the next control rather than moving along a row.
  setTabKeyNavigation(false);
  // No model is set yet, so this fits only the row height; SideBySideMirror gives the model its
  // number of shown characters.
  fitRows();
}

int SideBySideTable::rowHeight() const { return verticalHeader()->defaultSectionSize(); }

// One height for all rows is what lets measurePage() find the page size by a single division.
void SideBySideTable::fitRows() {
  const int height = fontMetrics().height() + 2;
  verticalHeader()->setMinimumSectionSize(height);
  verticalHeader()->setDefaultSectionSize(height);
  if (auto* m = dynamic_cast<SideBySideModel*>(model())) m->setShownCharacters(screenfulOfCharacters(fontMetrics()));
}

void SideBySideTable::fitColumns() {
  const int rows = model() ? model()->rowCount() : 0;
  // A line's number is at most the number of rows.
  const int digits = std::max(kLeastDigits, digitsOf(static_cast<size_t>(rows)));
  // Nines stand in for the widest number of that many digits: 12000 rows give five of them, plus
  // 16 pixels of room.
  const int number = fontMetrics().horizontalAdvance(QString(digits, u'9')) + 16;
  // Room for two arrows a row high.
  const int gutter = 2 * fontMetrics().height() + 4;
  // In a viewport 1000 wide, with number columns of 56 and a gutter of 36, 852 is left and each
  // text column gets 426. An odd pixel goes to the new file's column, so the columns fill the
  // width.
  const int text = std::max(0, viewport()->width() - 2 * number - gutter);
  horizontalHeader()->resizeSection(SideBySideModel::oldNumber, number);
  horizontalHeader()->resizeSection(SideBySideModel::oldText, text / 2);
  horizontalHeader()->resizeSection(SideBySideModel::gutter, gutter);
  horizontalHeader()->resizeSection(SideBySideModel::newNumber, number);
  horizontalHeader()->resizeSection(SideBySideModel::newText, text - text / 2);
}

void SideBySideTable::setShiftBar(QScrollBar* bar) {
  shiftBar_ = bar;
  // The shift is applied only when painting, so a new value needs a repaint and no change to the
  // model or the columns.
  connect(bar, &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  fitShift();
}

int SideBySideTable::textShift() const { return shiftBar_ ? shiftBar_->value() : 0; }

// Called by the delegate during a paint, which is why it is const. The widest line is learnt from
// what has been drawn, so the bar's range can grow as the person scrolls to longer lines.
void SideBySideTable::textDrawn(int width) const {
  if (width <= widest_) return;
  widest_ = width;
  // Not while painting: the bar showing changes the panes' height.
  if (shiftScheduled_) return;
  shiftScheduled_ = true;
  QMetaObject::invokeMethod(
      const_cast<SideBySideTable*>(this),
      [this] {
        shiftScheduled_ = false;
        const_cast<SideBySideTable*>(this)->fitShift();
      },
      Qt::QueuedConnection);
}

// Needed when old widths mean nothing any more, after another font or a replaced set of rows;
// otherwise widest_ only grows.
void SideBySideTable::forgetWidest() {
  widest_ = 0;
  fitShift();
}

// The shift reaches the end of the widest line drawn, in the narrower pane.
void SideBySideTable::fitShift() {
  if (!shiftBar_) return;
  const int pane = std::min(columnWidth(SideBySideModel::oldText), columnWidth(SideBySideModel::newText));
  // With a widest line of 900 and a narrower pane of 426 the range is 0 to 474. When the range
  // shrinks, setRange also pulls the bar's value, and so the shift, back into it.
  const int most = std::max(0, widest_ - pane);
  shiftBar_->setRange(0, most);
  shiftBar_->setPageStep(std::max(1, pane));
  shiftBar_->setSingleStep(std::max(1, 4 * fontMetrics().averageCharWidth()));
  // Hiding the bar also hands sideways wheel turns back to the table, since wheelEvent() asks
  // whether it is visible.
  shiftBar_->setVisible(most > 0);
}

// Sideways turns of the wheel, or turns with Shift held, shift the lines.
void SideBySideTable::wheelEvent(QWheelEvent* event) {
  if (shiftBar_ && shiftBar_->isVisible() &&
      (event->angleDelta().x() != 0 || event->modifiers().testFlag(Qt::ShiftModifier))) {
    QCoreApplication::sendEvent(shiftBar_, event);
    return;
  }
  QTableView::wheelEvent(event);
}

// Left and Right stay in the row and shift the lines; Home and End go to the
// first and last row.
QModelIndex SideBySideTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  const int rows = model() ? model()->rowCount() : 0;
  switch (action) {
    case MoveLeft:
    case MoveRight:
      if (shiftBar_)
        shiftBar_->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                    : QAbstractSlider::SliderSingleStepAdd);
      // Returning the current index keeps the cursor where it is; only the bar has moved.
      return current;
    case MoveHome:
      // Without a current index column() is -1, which is raised to 0 so that the result is a valid
      // cell.
      return rows > 0 ? model()->index(0, std::max(0, current.column())) : QModelIndex();
    case MoveEnd:
      return rows > 0 ? model()->index(rows - 1, std::max(0, current.column())) : QModelIndex();
    default:
      return QTableView::moveCursor(action, modifiers);
  }
}

void SideBySideTable::keyPressEvent(QKeyEvent* event) {
  // A key press names a row but no side, so -1 goes in place of 0 or 1. When the reply is zero the
  // key goes on to the table's usual handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() &&
      WinSendMsg(hwnd_, SBM_GOTOPARTNER, static_cast<MPARAM>(currentIndex().row()), MPFROMLONG(static_cast<ULONG>(-1))))
    return;
  QTableView::keyPressEvent(event);
}

void SideBySideTable::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && at.isValid()) {
    // The gutter lies before newNumber, so a double-click there counts as the old side.
    const LONG side = at.column() < SideBySideModel::newNumber ? 0 : 1;
    if (WinSendMsg(hwnd_, SBM_GOTOPARTNER, static_cast<MPARAM>(at.row()), MPFROMLONG(static_cast<ULONG>(side)))) return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void SideBySideTable::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (event->button() == Qt::LeftButton && index.isValid() && index.column() == SideBySideModel::gutter) {
    const QRect cell = visualRect(index);
    // The halves of the gutter match the two arrows: 0 for the old file on the left, 1 for the new
    // file on the right.
    const LONG side = at.x() < cell.left() + cell.width() / 2 ? 0 : 1;
    // A press the control has taken does not reach the table, so it leaves the selection alone. A
    // refused one, with a zero reply, falls through and selects the row as elsewhere.
    if (WinSendMsg(hwnd_, SBM_COPYARROW, static_cast<MPARAM>(index.row()), MPFROMLONG(static_cast<ULONG>(side)))) {
      event->accept();
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

void SideBySideTable::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  focusEntered(hwnd_);
}

void SideBySideTable::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  focusLeft(hwnd_);
}

void SideBySideTable::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The order matters: the row height and columns must fit the new font before the shift range
    // is worked out from them, and the page is measured last, from the new height.
    fitRows();
    fitColumns();
    forgetWidest();
    if (geometryChanged) geometryChanged();
  }
  // The model keeps its tints, so it has to be given new ones; the strip works out its own at each
  // paint.
  if (event->type() == QEvent::PaletteChange)
    if (auto* m = dynamic_cast<SideBySideModel*>(model())) m->setTints(rowTintsFor(palette()));
}

void SideBySideTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The columns come first because fitShift() reads their new widths.
  fitColumns();
  fitShift();
  if (geometryChanged) geometryChanged();
}

OverviewStrip::OverviewStrip(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  setFixedWidth(kStripWidth);
  // Qt then does not clear the widget before a paint, so paintEvent() has to fill all of it, and
  // does so first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize OverviewStrip::sizeHint() const { return QSize(kStripWidth, 100); }

// An empty marks_ never has the size that paintEvent() expects, so the next paint reads the marks
// again. Several changes before that paint cost one reading.
void OverviewStrip::contentChanged() {
  marks_.clear();
  update();
}

void OverviewStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  marks_.clear();
}

// Pixel row y stands for rows y * rows / height up to the next pixel row's
// first, or for the one row it falls on when there are fewer rows than pixels.
void OverviewStrip::readMarks(const SideBySideData& sbs) {
  const size_t rows = sbs.rowCount();
  const auto h = static_cast<size_t>(std::max(1, height()));
  marks_.assign(h, {});
  if (rows == 0) return;
  for (size_t y = 0; y < h; ++y) {
    // With 1000 rows on 200 pixels, y = 3 covers rows 15 to 19. With 50 rows, y = 5 gives 1 for
    // both values, and the maximum below keeps the range at row 1 instead of letting it end before
    // it starts.
    const size_t first = y * rows / h;
    const size_t next = (y + 1) * rows / h;
    marks_[y] = sbs.source->changesAmong(first, std::max(first, next > 0 ? next - 1 : 0));
  }
}

void OverviewStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const SideBySideData* sbs = sideBySideOf(hwnd_);
  if (!sbs || !sbs->source || sbs->rowCount() == 0) return;
  // The marks hold one entry for each pixel row, so they are read only after a change of height or
  // content; scrolling redraws the frame from those kept.
  if (marks_.size() != static_cast<size_t>(std::max(1, height()))) readMarks(*sbs);
  const RowTints tints = rowTintsFor(palette());
  const int w = width(), half = w / 2;
  for (int y = 0; y < static_cast<int>(marks_.size()); ++y) {
    const PairSource::Changes& c = marks_[static_cast<size_t>(y)];
    if (c.deleted && c.inserted) {
      // Both: deleted on the old file's side, inserted on the new file's.
      painter.fillRect(QRect(0, y, half, 1), tints.overviewDeleted);
      painter.fillRect(QRect(half, y, w - half, 1), tints.overviewInserted);
    } else if (c.any()) {
      painter.fillRect(QRect(0, y, w, 1), c.deleted ? tints.overviewDeleted : tints.overviewInserted);
    }
  }
  // The rows in view, at least a few pixels high however many rows there are.
  const size_t rows = sbs->rowCount();
  const auto h = static_cast<size_t>(height());
  // For 1000 rows on 200 pixels, with top at 500 and 43 rows to a page, the frame starts at pixel
  // 100. Its end, for row 543, is rounded up from 108.6 to 109, so a partly covered pixel still
  // counts.
  const int top = static_cast<int>(std::min(sbs->top, rows) * h / rows);
  const size_t end = std::min(rows, sbs->top + std::max<size_t>(1, sbs->pageRows));
  const int bottom = std::max(top + 4, static_cast<int>((end * h + rows - 1) / rows));
  painter.setPen(QPen(palette().color(QPalette::Text), 1));
  painter.drawRect(QRect(0, top, w - 1, std::min(bottom, height()) - top - 1));
}

void OverviewStrip::jumpTo(int y) {
  const int h = height();
  if (h <= 0) return;
  // A drag can leave the strip while the button is held, so y is brought into 0 to h - 1. The
  // height goes along so that the position can be turned into a row.
  WinSendMsg(hwnd_, SBM_OVERVIEWCLICK, static_cast<MPARAM>(std::clamp(y, 0, h - 1)), static_cast<MPARAM>(h));
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  jumpTo(event->position().toPoint().y());
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no button of its own, so the buttons held down are asked for instead.
  if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  jumpTo(event->position().toPoint().y());
}

SideBySideWidget::SideBySideWidget(HWND hwnd, QWidget* parent)
    : QWidget(parent),
      table_(new SideBySideTable(hwnd, this)),
      strip_(new OverviewStrip(hwnd, this)),
      shiftBar_(new QScrollBar(Qt::Horizontal, this)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(table_, 0, 0);
  layout->addWidget(strip_, 0, 1);
  layout->addWidget(shiftBar_, 1, 0);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(0, 1);
  // The bar is worked by mouse or through the table's Left and Right keys; taking the focus would
  // draw the keys away from the panes.
  shiftBar_->setFocusPolicy(Qt::NoFocus);
  shiftBar_->hide();
  // Follows hide(): no line has been drawn yet, so the fitting done here finds nothing to shift
  // and leaves the bar hidden until a wide line is painted.
  table_->setShiftBar(shiftBar_);
  // A click on the strip, or the program's focus on the control, lands in the
  // panes: keys and F1 go on from there.
  setFocusProxy(table_);
  strip_->setFocusPolicy(Qt::ClickFocus);
  strip_->setFocusProxy(table_);
}

SideBySideMirror::SideBySideMirror(HWND hwnd, QWidget* parent)
    : Mirror(hwnd, new SideBySideWidget(hwnd, parent)), model_(new SideBySideModel(hwnd, widget())) {
  SideBySideTable* table = view()->table();
  table->setModel(model_);
  table->setItemDelegate(new SideBySideDelegate(model_, table));
  model_->setTints(rowTintsFor(table->palette()));
  model_->setShownCharacters(screenfulOfCharacters(table->fontMetrics()));
  // Has to come after setModel(), which gives the table the selection model whose signals are
  // connected here.
  selection_ = new SelectionSync(hwnd, table, true);
  // More rows can need wider number columns, so these are fitted each time; the widest line is
  // forgotten only when the rows were replaced, since added rows leave the old ones as wide as
  // they were.
  model_->shapeChanged = [this](bool replaced) {
    view()->table()->fitColumns();
    if (replaced) view()->table()->forgetWidest();
    view()->strip()->contentChanged();
  };
  table->geometryChanged = [this] { measurePage(); };
  // Fires for the person's scrolling and for applyTop() alike, so the control's top row follows
  // both.
  QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table,
                   [this](int top) { viewScrolled(top); });
}

SideBySideWidget* SideBySideMirror::view() const { return static_cast<SideBySideWidget*>(widget()); }

void SideBySideMirror::syncGeometry() {
  Mirror::syncGeometry();
  // A control too small to use is passed over by Tab and clicks; asked at each change of geometry,
  // because it may grow again.
  view()->table()->setFocusPolicy(largeEnoughToUse(widget()) ? Qt::StrongFocus : Qt::NoFocus);
}

void SideBySideMirror::syncContent() {
  model_->contentChanged();
  view()->strip()->contentChanged();
}

void SideBySideMirror::syncSelection() { selection_->modelChanged(); }

// The program moved the top row: shown once the rows of the same turn are.
void SideBySideMirror::syncScroll() {
  const SideBySideData* sbs = sideBySideOf(hwnd());
  if (!sbs) return;
  // A value in wantedTop_ doubles as the sign that applyTop() is queued. Further calls in the same
  // turn only replace it, so the last top row asked for is the one shown.
  const bool scheduled = wantedTop_.has_value();
  wantedTop_ = sbs->top;
  if (!scheduled) QMetaObject::invokeMethod(widget(), [this] { applyTop(); }, Qt::QueuedConnection);
}

void SideBySideMirror::applyTop() {
  if (!wantedTop_) return;
  const size_t top = *wantedTop_;
  wantedTop_.reset();
  // Rows still waiting are put in first; otherwise a top row among them would lie beyond the bar's
  // range and be cut to the old end.
  model_->refreshNow();
  QScrollBar* bar = view()->table()->verticalScrollBar();
  bar->setValue(static_cast<int>(std::min<size_t>(top, static_cast<size_t>(bar->maximum()))));
  // The bar may have been there already while the model's top was elsewhere.
  viewScrolled(bar->value());
}

// What is in view, for the program and the strip.
void SideBySideMirror::viewScrolled(int top) {
  // Written straight into the control rather than sent as a message, so the program reads the row
  // really in view, also when applyTop() had to cut the one it wanted.
  if (SideBySideData* sbs = sideBySideOf(hwnd())) sbs->top = static_cast<size_t>(std::max(0, top));
  view()->strip()->update();
}

void SideBySideMirror::measurePage() {
  SideBySideTable* table = view()->table();
  if (SideBySideData* sbs = sideBySideOf(hwnd()))
    sbs->pageRows = static_cast<size_t>(std::max(1, table->viewport()->height() / std::max(1, table->rowHeight())));
  view()->strip()->update();
}

void SideBySideMirror::syncAccessibleName() {
  Mirror::syncAccessibleName();
  // The table takes the focus in place of the outer widget, so it must carry the name a screen
  // reader is to speak.
  view()->table()->setAccessibleName(widget()->accessibleName());
}

}  // namespace pm::qt
