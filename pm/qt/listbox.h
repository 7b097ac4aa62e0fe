// The list box as a one-column table without headers or grid, over a list
// model of the box's rows (the rows of its row source, then its items), each
// read through the layer when it is shown: a million rows cost no string per
// row. A table view takes new rows at a cost that does not grow with the rows
// already shown (a QListView lays out every row again on each insertion), so a
// list that grows by millions of rows stays smooth. Content notices are
// gathered and shown once per turn of the event loop.
#pragma once

#include "pm/qt/mirror.h"
#include "pm/qt/rowtext.h"
#include "pm/qt/selection.h"
#include "pm/qt/rowtint.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <string>

namespace pm::qt {

class ListBoxModel : public QAbstractListModel {
 public:
  ListBoxModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The rows changed; the view learns it on the next turn of the event loop.
  void contentChanged();
  // Called when a wider row has been seen.
  std::function<void()> widthChanged;
  // The width of the widest row seen, for the horizontal scroll range. Rows
  // are measured as they are shown and a few at each change, never all of
  // them, so the range grows as wider rows come into view.
  int widestItem() const { return widest_; }
  void setFontMetrics(const QFontMetrics& metrics);
  // The row colours, for the view's palette.
  void setTints(const RowTints& tints);

 private:
  void refresh();
  std::string read(size_t row) const;
  void forgetRows();
  void measureSample(size_t from, size_t to);
  void measure(const QString& shown) const;

  HWND hwnd_;
  size_t shown_ = 0;
  size_t shownSourced_ = 0;  // of the rows shown, those of the row source
  std::uint64_t reshapes_ = 0;
  bool scheduled_ = false;
  // The row with the most characters seen stands for the widest.
  mutable qsizetype longestLength_ = 0;
  mutable int widest_ = 0;
  mutable bool widthScheduled_ = false;
  QFontMetrics metrics_;
  RowTexts* rows_;
  RowTints tints_;
};

// Paints rows as the view does, and frames a selected row that has a tint:
// a selection colour near the tint's hue would otherwise hardly show.
class TintedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ListBoxView : public QTableView {
 public:
  ListBoxView(HWND hwnd, QWidget* parent);
  HWND hwnd() const { return hwnd_; }
  // Makes the one column as wide as the widest item (at least the view).
  void fitColumn();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitRows();
  HWND hwnd_;
};

class ListBoxMirror : public Mirror {
 public:
  ListBoxMirror(HWND hwnd, ULONG style, QWidget* parent);
  ListBoxModel* listModel() const { return model_; }

 protected:
  void syncGeometry() override;
  void syncContent() override;
  void syncPresParams() override;
  void syncSelection() override;

 private:
  ListBoxModel* model_;
  SelectionSync* selection_;
};

}  // namespace pm::qt
