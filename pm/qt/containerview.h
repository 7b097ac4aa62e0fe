// The container's details view as a table: the container title, the columns
// with their titles, one row per record. Records inserted at the end are shown
// once per turn of the event loop, so a million rows stay smooth.
#pragma once

#include "pm/qt/mirror.h"

#include <QAbstractTableModel>
#include <QTableView>

class QLabel;
class QFrame;

namespace pm {
struct ContainerData;
}

namespace pm::qt {

class ContainerModel : public QAbstractTableModel {
 public:
  ContainerModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void contentChanged();
  // Called when the rows shown grow from none, so the view can size its columns.
  std::function<void()> firstRowsShown;

 private:
  void refresh();
  ContainerData* container() const;

  HWND hwnd_;
  size_t shownRows_ = 0;
  size_t shownColumns_ = 0;
  std::uint64_t reshapes_ = 0;
  bool scheduled_ = false;
};

class ContainerWidget : public QWidget {
 public:
  ContainerWidget(HWND hwnd, QWidget* parent);
  QTableView* table() const { return table_; }
  QLabel* title() const { return title_; }
  void syncSettings();
  void fitRowsToFont();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  HWND hwnd_;
  QLabel* title_;
  QFrame* separator_;
  QTableView* table_;
};

class ContainerMirror : public Mirror {
 public:
  ContainerMirror(HWND hwnd, QWidget* parent);
  ContainerModel* tableModel() const { return model_; }

 protected:
  void syncContent() override;

 private:
  ContainerModel* model_;
};

}  // namespace pm::qt
