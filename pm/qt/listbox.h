// The list box as a one-column table without headers or grid, over a list
// model of the box's items. A table view takes new rows at a cost that does not
// grow with the rows already shown (a QListView lays out every row again on each
// insertion: about 60 ms per update at a million rows), so a list that grows by
// a million items stays smooth. Content notices are gathered and shown once per
// turn of the event loop.
#pragma once

#include "pm/qt/mirror.h"

#include <QAbstractListModel>

#include <functional>
#include <QTableView>

namespace pm::qt {

class ListBoxModel : public QAbstractListModel {
 public:
  ListBoxModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The items changed; the view learns it on the next turn of the event loop.
  void contentChanged();
  // Called when the widest item shown changes.
  std::function<void()> widthChanged;
  // The width of the longest item shown, for the horizontal scroll range.
  int widestItem() const { return widest_; }
  void setFontMetrics(const QFontMetrics& metrics);

 private:
  void refresh();
  const std::vector<std::string>* items() const;
  void measure(size_t from, size_t to);

  HWND hwnd_;
  size_t shown_ = 0;
  std::uint64_t reshapes_ = 0;
  bool scheduled_ = false;
  size_t longestLength_ = 0;
  int widest_ = 0;
  int rowHeight_ = 0;
  QFontMetrics metrics_;
};

class ListBoxView : public QTableView {
 public:
  ListBoxView(HWND hwnd, QWidget* parent);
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
  void syncContent() override;
  void syncPresParams() override;

 private:
  ListBoxModel* model_;
};

}  // namespace pm::qt
