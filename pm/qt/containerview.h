// The container's details view as a table: the container title, the columns
// with their titles, one row per record and then one per row of the
// container's row source, each cell read through the layer when it is shown.
// Rows added at the end are shown once per turn of the event loop, so
// millions of rows stay smooth.
#pragma once

#include "pm/qt/mirror.h"
#include "pm/qt/selection.h"

#include "pm/qt/rowtint.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QFrame;

namespace pm {
struct ContainerData;
}

namespace pm::qt {

// Paints a cell of bytes with the bytes that differ marked; other cells as
// the view's own delegate does.
class ByteCellDelegate : public QStyledItemDelegate {
 public:
  explicit ByteCellDelegate(QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const RowTints& tintsFor(const QPalette& palette) const;
  mutable RowTints tints_;
  mutable QRgb tintsBase_ = 0;
  mutable bool tintsKnown_ = false;
};

class ContainerModel : public QAbstractTableModel {
 public:
  ContainerModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void contentChanged();
  // A cell shows at most this many characters of its text.
  void setShownCharacters(size_t characters) { shownCharacters_ = characters; }
  // Called once rows or columns are shown: after a change of shape (reset)
  // or after rows were added at the end.
  std::function<void(bool reset)> shapeChanged;

 private:
  void refresh();
  ContainerData* container() const;

  HWND hwnd_;
  size_t shownRows_ = 0;
  size_t shownRecords_ = 0;  // of the rows shown, those of records
  size_t shownColumns_ = 0;
  std::uint64_t reshapes_ = 0;
  bool scheduled_ = false;
  size_t shownCharacters_ = 80;
};

class ContainerWidget : public QWidget {
 public:
  ContainerWidget(HWND hwnd, QWidget* parent);
  QTableView* table() const { return table_; }
  QLabel* title() const { return title_; }
  void syncSettings();
  // Row heights and the characters a cell shows, for the table's font.
  void fitRowsToFont();
  // Makes each column as wide as its title and its widest row, measuring the
  // first and the last row only (hex offsets only grow): a bounded cost per
  // change. Columns only grow, unless fitted afresh (new shape, new font).
  void fitColumns(bool afresh);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  int widthNeeded(int column) const;

  HWND hwnd_;
  QLabel* title_;
  QFrame* separator_;
  QTableView* table_;
  std::vector<int> fitted_;  // the width each column was last fitted to
};

class ContainerMirror : public Mirror {
 public:
  ContainerMirror(HWND hwnd, QWidget* parent);
  ContainerModel* tableModel() const { return model_; }

 protected:
  void syncGeometry() override;
  void syncContent() override;
  void syncSelection() override;
  void syncAccessibleName() override;

 private:
  ContainerModel* model_;
  SelectionSync* selection_;
};

}  // namespace pm::qt
