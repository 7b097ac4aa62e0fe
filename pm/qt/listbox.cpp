/*
 * Shows a list box's rows in a one-column table whose model looks the box up by its handle and
 * reads text row by row. A content notice queues one refresh, which compares the box with the
 * counts last told to the view, then either appends rows or resets the model. Text that is read
 * gets measured, and a longer row leads to the column being refitted. Font and palette changes
 * reach the model through the view, while the mirror joins the parts and passes on the layer's
 * notices.
 */
#include "pm/qt/listbox.h"

#include "pm/controls.h"
#include "pm/qt/rowtext.h"
#include "pm/qt/selection.h"
#include "pm/qt/rowtint.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace pm::qt {

namespace {

// Rows measured at each end of the rows a change brought.
constexpr size_t kMeasuredPerChange = 16;
// A view counts its rows in an int.
constexpr size_t kMostRows = INT_MAX;

// Looked up at each use rather than kept, since the window may be gone when a queued call or a
// paint arrives. Callers must expect null.
ListBoxData* listBoxOf(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? w->as<ListBoxData>() : nullptr;
}

size_t sourcedRows(const ListBoxData& lb) { return lb.source ? lb.source->rowCount() : 0; }

}  // namespace

ListBoxModel::ListBoxModel(HWND hwnd, QObject* parent)
    : QAbstractListModel(parent),
      hwnd_(hwnd),
      metrics_(QApplication::font()),
      rows_(new RowTexts([this](size_t row) { return read(row); }, this)) {
  rows_->setShownCharacters(screenfulOfCharacters(metrics_));
  rows_->textRead = [this](const QString& shown) { measure(shown); };
  // The row may lie past the rows shown by the time this is called, and dataChanged must name only
  // rows the view knows.
  rows_->readLater = [this](size_t row) {
    if (row < shown_) emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
  };
}

std::string ListBoxModel::read(size_t row) const {
  const ListBoxData* lb = listBoxOf(hwnd_);
  return lb && row < lb->count() ? lb->shownText(row) : std::string();
}

// Gives the rows announced to the view, not those in the box now: Qt needs the count to change
// only between the begin and end calls made in refresh.
int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  const ListBoxData* lb = listBoxOf(hwnd_);
  // The box may have shrunk since the last refresh, so a row the view still asks for can be past
  // its end.
  if (!lb || !index.isValid() || static_cast<size_t>(index.row()) >= lb->count()) return {};
  const size_t row = static_cast<size_t>(index.row());
  // The program's rows come first, then the box's own items, which are plain.
  const RowSource* source = row < sourcedRows(*lb) ? lb->source : nullptr;
  switch (role) {
    case Qt::DisplayRole: {
      const QString* shown = rows_->text(row);
      return shown ? *shown : QString();
    }
    case Qt::BackgroundRole: {
      const QColor tint = source ? tintOf(tints_, source->rowKind(row)) : QColor();
      return tint.isValid() ? QVariant(QBrush(tint)) : QVariant();
    }
    case Qt::AccessibleTextRole:
      if (source) return shownUtf8(source->accessibleText(row), rows_->shownCharacters());
      return data(index, Qt::DisplayRole);
    default:
      return {};
  }
}

void ListBoxModel::setTints(const RowTints& tints) {
  tints_ = tints;
  if (shown_ > 0) emit dataChanged(index(0), index(static_cast<int>(shown_ - 1)), {Qt::BackgroundRole});
}

// The longest length has to go back to zero with the width, or shorter rows would never be
// measured again and the column could not shrink.
void ListBoxModel::forgetRows() {
  rows_->forget();
  longestLength_ = 0;
  widest_ = 0;
}

// The first notice queues a refresh and later ones return at once until it runs, so a thousand
// notices in one turn cost one refresh.
void ListBoxModel::contentChanged() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

// Widths taken in the old font mean nothing in the new one, so they are dropped before a sample is
// measured again.
void ListBoxModel::setFontMetrics(const QFontMetrics& metrics) {
  metrics_ = metrics;
  rows_->setShownCharacters(screenfulOfCharacters(metrics_));
  forgetRows();
  measureSample(0, shown_);
  if (widthChanged) widthChanged();
}

// Only a row with more characters than any before is measured: after lengths 10 and 25, a row of
// 20 is skipped. The maximum is kept because a longer text can still be narrower.
void ListBoxModel::measure(const QString& shown) const {
  if (shown.size() <= longestLength_) return;
  longestLength_ = shown.size();
  widest_ = std::max(widest_, metrics_.horizontalAdvance(shown) + 8);
  // Rows are measured while the view paints: the view is refitted afterwards.
  if (widthScheduled_) return;
  widthScheduled_ = true;
  auto* self = const_cast<ListBoxModel*>(this);
  QMetaObject::invokeMethod(
      self,
      [self] {
        self->widthScheduled_ = false;
        if (self->widthChanged) self->widthChanged();
      },
      Qt::QueuedConnection);
}

// Reads up to 16 rows at each end of the range, relying on textRead to measure them. For 0 to 100
// these are rows 0 to 15 and 84 to 99; for 100 to 120, rows 100 to 115 and then 116 to 119, as the
// second loop starts no earlier than the first ended.
void ListBoxModel::measureSample(size_t from, size_t to) {
  const ListBoxData* lb = listBoxOf(hwnd_);
  if (!lb) return;
  to = std::min(to, lb->count());
  if (from >= to) return;
  size_t headEnd = std::min(to, from + kMeasuredPerChange);
  for (size_t i = from; i < headEnd; ++i) rows_->text(i);
  for (size_t i = std::max(headEnd, to - std::min(to, kMeasuredPerChange)); i < to; ++i) rows_->text(i);
}

void ListBoxModel::refresh() {
  // Cleared before the early returns, or one refresh that found no box would block all later ones.
  scheduled_ = false;
  const ListBoxData* lb = listBoxOf(hwnd_);
  if (!lb) return;
  const size_t count = std::min(lb->count(), kMostRows);
  const size_t sourced = sourcedRows(*lb);
  // Rows of the source come before the items: when items are shown, more
  // source rows are an insertion in the middle, not at the end.
  const bool movedItems = sourced != shownSourced_ && lb->count() > sourced;
  // Only growth at the end can be told as an insertion. A reshape, a shrink or moved items change
  // what existing row numbers mean, so the view has to start over.
  if (lb->reshapes != reshapes_ || count < shown_ || movedItems) {
    beginResetModel();
    reshapes_ = lb->reshapes;
    shown_ = count;
    shownSourced_ = sourced;
    forgetRows();
    endResetModel();
    measureSample(0, count);
    // Called directly because the new rows may be narrower, or there may be none, and measure
    // reports only longer ones.
    if (widthChanged) widthChanged();
    return;
  }
  if (count == shown_) return;
  // Going from 10 to 13 rows announces rows 10 to 12, as Qt takes the last row inclusively. Texts
  // already read stay valid, since their row numbers do not move.
  const size_t from = shown_;
  beginInsertRows(QModelIndex(), static_cast<int>(from), static_cast<int>(count - 1));
  shown_ = count;
  shownSourced_ = sourced;
  endInsertRows();
  measureSample(from, count);
}

// The usual painting comes first, so that the frames around found text and around a tinted
// selection lie on top of it.
void TintedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (const auto* view = dynamic_cast<const ListBoxView*>(parent())) {
    if (const QString found = foundTextIn(view->hwnd(), index.row()); !found.isEmpty()) {
      QStyleOptionViewItem opt(option);
      initStyleOption(&opt, index);
      const QWidget* widget = opt.widget;
      QStyle* style = widget ? widget->style() : QApplication::style();
      // The frame must line up with the letters, so the text's place is asked of the style and the
      // style's own text margin is added.
      const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
      const bool selected = opt.state.testFlag(QStyle::State_Selected);
      frameFound(painter, QFontMetrics(opt.font), index.data(Qt::DisplayRole).toString(), found,
                 textRect.left() + margin, opt.rect,
                 opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    }
  }
  if (!option.state.testFlag(QStyle::State_Selected) || !index.data(Qt::BackgroundRole).isValid()) return;
  painter->save();
  painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
  // A one-pixel outline reaches one pixel past the rectangle's width and height; the adjustment
  // keeps it inside the row.
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

ListBoxView::ListBoxView(HWND hwnd, QWidget* parent) : QTableView(parent), hwnd_(hwnd) {
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tab leaves the list for the next control rather than moving down a row.
  setTabKeyNavigation(false);
  // The view is the delegate's parent, which also lets paint find the view, and through it the
  // window handle.
  setItemDelegate(new TintedRowDelegate(this));
  fitRows();
}

void ListBoxView::fitRows() {
  int height = fontMetrics().height() + 2;
  verticalHeader()->setMinimumSectionSize(height);
  verticalHeader()->setDefaultSectionSize(height);
}

void ListBoxView::fitColumn() {
  auto* m = dynamic_cast<ListBoxModel*>(model());
  if (!m) return;
  // With a widest row of 420 and a viewport of 300 the column is 420 wide and scrolls; with a
  // widest row of 100 it is 300, so a selected row is coloured across the whole view.
  horizontalHeader()->resizeSection(0, std::max(m->widestItem(), viewport()->width()));
}

void ListBoxView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  focusEntered(hwnd_);
}

void ListBoxView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  focusLeft(hwnd_);
}

// Row heights and text widths both depend on the font. The model's setFontMetrics ends in
// widthChanged, which refits the column as well.
void ListBoxView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    fitRows();
    if (auto* m = dynamic_cast<ListBoxModel*>(model())) m->setFontMetrics(fontMetrics());
  }
  if (event->type() == QEvent::PaletteChange)
    if (auto* m = dynamic_cast<ListBoxModel*>(model())) m->setTints(rowTintsFor(palette()));
}

void ListBoxView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitColumn();
}

// The view is made by the base class first, because the model takes it as its parent and is
// deleted with it.
ListBoxMirror::ListBoxMirror(HWND hwnd, ULONG style, QWidget* parent)
    : Mirror(hwnd, new ListBoxView(hwnd, parent)), model_(new ListBoxModel(hwnd, widget())) {
  auto* view = static_cast<ListBoxView*>(widget());
  view->setModel(model_);
  // Made after setModel, which gives the view a new selection model.
  selection_ = new SelectionSync(hwnd, view, (style & LS_EXTENDEDSEL) != 0);
  model_->setTints(rowTintsFor(view->palette()));
  model_->widthChanged = [view] { view->fitColumn(); };
  view->setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ListBoxMirror::syncGeometry() {
  Mirror::syncGeometry();
  // A list too small to use is taken out of the Tab order, and put back when it grows.
  widget()->setFocusPolicy(largeEnoughToUse(widget()) ? Qt::StrongFocus : Qt::NoFocus);
}

void ListBoxMirror::syncContent() { model_->contentChanged(); }

void ListBoxMirror::syncPresParams() { Mirror::syncPresParams(); }

void ListBoxMirror::syncSelection() { selection_->modelChanged(); }

}  // namespace pm::qt
