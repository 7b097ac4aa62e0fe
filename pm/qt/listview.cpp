#include "pm/qt/listview.h"

#include "pm/controls.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace pm::qt {
namespace {

// About how many rows the list view lays out per millisecond.
constexpr size_t kRowsPerMillisecond = 20000;

}  // namespace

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
    case Qt::SizeHintRole:
      // Every row is as wide as the widest, so the horizontal scroll bar reaches it.
      return QSize(widest_, rowHeight_);
    default:
      return {};
  }
}

void ListBoxModel::contentChanged() {
  if (scheduled_) return;
  scheduled_ = true;
  // The list view lays out every row again for each insertion, so a long list
  // is brought up to date less often: at most half the time goes to layout.
  int delay = static_cast<int>(std::min<size_t>(shown_ / kRowsPerMillisecond, 100));
  QTimer::singleShot(delay, this, [this] { refresh(); });
}

void ListBoxModel::setFontMetrics(const QFontMetrics& metrics) {
  metrics_ = metrics;
  rowHeight_ = metrics_.height() + 2;
  longestLength_ = 0;
  widest_ = 0;
  beginResetModel();
  measure(0, shown_);
  endResetModel();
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
    return;
  }
  if (size == shown_) return;
  int before = widest_;
  measure(shown_, size);
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(size - 1));
  shown_ = size;
  endInsertRows();
  // A wider item changes the size every row reports.
  if (widest_ != before) emit layoutChanged();
}

ListView::ListView(HWND hwnd, QWidget* parent) : QListView(parent), hwnd_(hwnd) {
  setUniformItemSizes(true);
  setLayoutMode(QListView::SinglePass);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
}

void ListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  focusEntered(hwnd_);
}

void ListView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  focusLeft(hwnd_);
}

void ListView::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    if (auto* m = dynamic_cast<ListBoxModel*>(model())) m->setFontMetrics(fontMetrics());
}

ListBoxMirror::ListBoxMirror(HWND hwnd, ULONG style, QWidget* parent)
    : Mirror(hwnd, new ListView(hwnd, parent)), model_(new ListBoxModel(hwnd, widget())) {
  auto* view = static_cast<ListView*>(widget());
  view->setModel(model_);
  view->setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ListBoxMirror::syncContent() { model_->contentChanged(); }

void ListBoxMirror::syncPresParams() { Mirror::syncPresParams(); }

}  // namespace pm::qt
