// The list box as a list view over the model's items. Content notices are
// gathered and shown once per turn of the event loop, so a list that grows by
// a million items stays smooth.
#pragma once

#include "pm/qt/mirror.h"

#include <QAbstractListModel>
#include <QListView>

namespace pm::qt {

class ListBoxModel : public QAbstractListModel {
 public:
  ListBoxModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The items changed; the view learns it on the next turn of the event loop.
  void contentChanged();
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

class ListView : public QListView {
 public:
  ListView(HWND hwnd, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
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
