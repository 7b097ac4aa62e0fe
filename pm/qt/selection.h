// Keeps a table view's row selection and the selection of the list box or
// container it shows in step, both ways: what the person selects (Shift and
// Ctrl for several rows) goes to the model as ranges of rows; what the
// program selects is shown, and its cursor row scrolled into view.
#pragma once

#include "pm/pm.h"

#include <QObject>

#include <cstdint>

class QColor;
class QFontMetrics;
class QPainter;
class QRect;
class QString;
class QTableView;

namespace pm {
class RowSelection;
}

namespace pm::qt {

class SelectionSync : public QObject {
 public:
  // view shows window hwnd and has its model; extended: several rows may be selected.
  SelectionSync(HWND hwnd, QTableView* view, bool extended);
  // The model's selection changed (Change::Selection); shown once the view
  // has taken the rows of the same turn of the event loop.
  void modelChanged();

 private:
  RowSelection* selection() const;
  void personSelected();
  void show();

  HWND hwnd_;
  QTableView* view_;
  bool applying_ = false;  // the view is being set from the model
  bool scheduled_ = false;
  std::uint64_t ownChanges_ = 0;  // the model's count after the person's own change
};

// The text Find found in row `row` of the list box or side-by-side control
// hwnd: its found text when the row is its cursor row, else empty.
QString foundTextIn(HWND hwnd, int row);
// Frames each place where `shown`, drawn from x in the row's rect, holds
// `found` in any case of its letters.
void frameFound(QPainter* painter, const QFontMetrics& metrics, const QString& shown, const QString& found, int x,
                const QRect& rowRect, const QColor& colour);

}  // namespace pm::qt
