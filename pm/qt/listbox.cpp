#include "pm/qt/listbox.h"

#include "pm/controls.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace pm::qt {

ListBoxModel::ListBoxModel(HWND hwnd, QObject* parent)
    : QAbstractListModel(parent), hwnd_(hwnd), metrics_(QApplication::font()) {
  rowHeight_ = metrics_.height() + 2;
}

const std::vector<std::string>* ListBoxModel::items() const {
  Window* w = window(hwnd_);
  ListBoxData* lb = w ? w->as<ListBoxData>() : nullptr;
  return lb ? &lb->items : nullptr;
}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  const auto* list = items();
  if (!list || !index.isValid() || static_cast<size_t>(index.row()) >= list->size()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString((*list)[index.row()]);
    default:
      return {};
  }
}

void ListBoxModel::contentChanged() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ListBoxModel::setFontMetrics(const QFontMetrics& metrics) {
  metrics_ = metrics;
  rowHeight_ = metrics_.height() + 2;
  longestLength_ = 0;
  widest_ = 0;
  measure(0, shown_);
  if (widthChanged) widthChanged();
}

void ListBoxModel::measure(size_t from, size_t to) {
  const auto* list = items();
  if (!list) return;
  size_t longest = from;
  for (size_t i = from; i < to && i < list->size(); ++i)
    if ((*list)[i].size() > (*list)[longest].size()) longest = i;
  if (longest >= list->size() || (*list)[longest].size() <= longestLength_) return;
  // The item with the most characters stands for the widest; measuring each
  // of a million items would cost more than the comparison.
  longestLength_ = (*list)[longest].size();
  widest_ = metrics_.horizontalAdvance(QString::fromStdString((*list)[longest])) + 8;
}

void ListBoxModel::refresh() {
  scheduled_ = false;
  Window* w = window(hwnd_);
  ListBoxData* lb = w ? w->as<ListBoxData>() : nullptr;
  if (!lb) return;
  size_t size = lb->items.size();
  if (lb->reshapes != reshapes_ || size < shown_) {
    beginResetModel();
    reshapes_ = lb->reshapes;
    shown_ = size;
    longestLength_ = 0;
    widest_ = 0;
    measure(0, size);
    endResetModel();
    if (widthChanged) widthChanged();
    return;
  }
  if (size == shown_) return;
  int before = widest_;
  measure(shown_, size);
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(size - 1));
  shown_ = size;
  endInsertRows();
  if (widest_ != before && widthChanged) widthChanged();
}

ListBoxView::ListBoxView(HWND hwnd, QWidget* parent) : QTableView(parent), hwnd_(hwnd) {
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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

void ListBoxView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    fitRows();
    if (auto* m = dynamic_cast<ListBoxModel*>(model())) m->setFontMetrics(fontMetrics());
  }
}

void ListBoxView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitColumn();
}

ListBoxMirror::ListBoxMirror(HWND hwnd, ULONG style, QWidget* parent)
    : Mirror(hwnd, new ListBoxView(hwnd, parent)), model_(new ListBoxModel(hwnd, widget())) {
  auto* view = static_cast<ListBoxView*>(widget());
  view->setModel(model_);
  model_->widthChanged = [view] { view->fitColumn(); };
  view->setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ListBoxMirror::syncContent() { model_->contentChanged(); }

void ListBoxMirror::syncPresParams() { Mirror::syncPresParams(); }

}  // namespace pm::qt
