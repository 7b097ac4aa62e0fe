/*
 * Carries row selections between a Qt table view and the RowSelection of the control it shows. A
 * change made in the view goes out through personSelected as window messages; a change made by the
 * program comes in through modelChanged, which queues show() to set the view. applying_ keeps
 * either direction from setting off the other, and ownChanges_ remembers the change count the
 * person's own selection led to. The functions at the end find and frame the text that a search
 * has found.
 */
#include "pm/qt/selection.h"

#include "pm/container.h"
#include "pm/controls.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>

namespace pm::qt {
namespace {

// List boxes and side-by-side controls take the list box's selection messages.
bool takesListMessages(HWND hwnd) {
  Window* w = window(hwnd);
  return w && (w->as<ListBoxData>() || w->as<SideBySideData>());
}

}  // namespace

SelectionSync::SelectionSync(HWND hwnd, QTableView* view, bool extended) : QObject(view), hwnd_(hwnd), view_(view) {
  view_->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  QItemSelectionModel* model = view_->selectionModel();
  QObject::connect(model, &QItemSelectionModel::selectionChanged, this, [this] { personSelected(); });
  QObject::connect(model, &QItemSelectionModel::currentRowChanged, this, [this] { personSelected(); });
}

// Looked up on each call rather than kept, so a window that is gone or holds another kind of
// control gives null, which the callers take as nothing to do.
RowSelection* SelectionSync::selection() const {
  Window* w = window(hwnd_);
  if (!w) return nullptr;
  if (auto* lb = w->as<ListBoxData>()) return &lb->selection;
  if (auto* c = w->as<ContainerData>()) return &c->selection;
  if (auto* sbs = w->as<SideBySideData>()) return &sbs->selection;
  return nullptr;
}

void SelectionSync::modelChanged() {
  // Only the program's changes are shown back, not the person's own.
  RowSelection* s = selection();
  // An equal count means the last change was the person's own, which the view shows already. With
  // scheduled_ set, several changes in one turn lead to a single show().
  if (applying_ || !s || s->changes == ownChanges_ || scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { show(); }, Qt::QueuedConnection);
}

void SelectionSync::show() {
  scheduled_ = false;
  RowSelection* s = selection();
  QItemSelectionModel* model = view_->selectionModel();
  if (!s || !model) return;
  const int rows = view_->model()->rowCount(), columns = std::max(1, view_->model()->columnCount());
  QItemSelection shown;
  for (const auto& [first, last] : s->ranges()) {
    // Stopping here relies on the ranges coming in ascending order. A range that runs past the
    // view is cut: with 10 rows, 8 to 20 is shown as 8 to 9.
    if (first >= static_cast<size_t>(rows)) break;
    const int end = static_cast<int>(std::min<size_t>(last, static_cast<size_t>(rows) - 1));
    shown.select(view_->model()->index(static_cast<int>(first), 0), view_->model()->index(end, columns - 1));
  }
  applying_ = true;
  if (s->cursor < static_cast<size_t>(rows)) {
    // Through the view, so that Shift with an arrow key extends from the cursor row.
    const QModelIndex cursor = view_->model()->index(static_cast<int>(s->cursor), 0);
    view_->setCurrentIndex(cursor);
    view_->scrollTo(cursor, s->centre_cursor ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
  }
  // Comes after setCurrentIndex, which selects the cursor row by itself; replacing the selection
  // here leaves exactly the model's ranges.
  model->select(shown, QItemSelectionModel::ClearAndSelect);
  s->centre_cursor = false;
  applying_ = false;
}

// Connected to both signals because the current row can move without the selection changing, as
// with Ctrl and an arrow key.
void SelectionSync::personSelected() {
  RowSelection* s = selection();
  QItemSelectionModel* model = view_->selectionModel();
  if (applying_ || !s || !model) return;
  const bool listBox = takesListMessages(hwnd_);
  const ULONG selectMsg = listBox ? LM_SELECTITEM : CM_SELECTROW;
  const ULONG rangeMsg = listBox ? LM_SELECTRANGE : CM_SELECTRANGE;
  const ULONG cursorMsg = listBox ? LM_SETCURSOR : CM_SETCURSOR;
  applying_ = true;
  // Sent before the ranges, so that they start from no selected row.
  WinSendMsg(hwnd_, selectMsg, static_cast<MPARAM>(ROW_NONE), FALSE);
  // A person's selection is a few ranges of rows, however many rows it holds.
  for (const QItemSelectionRange& range : model->selection())
    WinSendMsg(hwnd_, rangeMsg, static_cast<MPARAM>(range.top()), static_cast<MPARAM>(range.bottom()));
  const QModelIndex current = model->currentIndex();
  if (current.isValid()) WinSendMsg(hwnd_, cursorMsg, static_cast<MPARAM>(current.row()), 0);
  // Taken after the last message, so the count covers all of them and a later modelChanged() does
  // not show them back.
  ownChanges_ = s->changes;
  applying_ = false;
}

QString foundTextIn(HWND hwnd, int row) {
  Window* w = window(hwnd);
  const RowSelection* s = nullptr;
  if (w && w->as<ListBoxData>()) s = &w->as<ListBoxData>()->selection;
  if (w && w->as<SideBySideData>()) s = &w->as<SideBySideData>()->selection;
  if (!s || row < 0 || s->cursor != static_cast<size_t>(row)) return {};
  return QString::fromStdString(s->found_text);
}

void frameFound(QPainter* painter, const QFontMetrics& metrics, const QString& shown, const QString& found, int x,
                const QRect& rowRect, const QColor& colour) {
  if (found.isEmpty()) return;
  painter->save();
  painter->setPen(QPen(colour, 2));
  painter->setBrush(Qt::NoBrush);
  // The search goes on behind each match, so matches do not overlap: "aa" in "aaa" is framed once.
  // An empty text, which would never move on, was turned away above.
  for (qsizetype at = shown.indexOf(found, 0, Qt::CaseInsensitive); at >= 0;
       at = shown.indexOf(found, at + found.size(), Qt::CaseInsensitive)) {
    const int left = x + metrics.horizontalAdvance(shown.left(at));
    const int width = metrics.horizontalAdvance(shown.mid(at, found.size()));
    painter->drawRect(QRect(left, rowRect.top() + 1, width, rowRect.height() - 2));
  }
  painter->restore();
}

}  // namespace pm::qt
