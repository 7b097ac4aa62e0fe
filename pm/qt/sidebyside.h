// The side-by-side control as one table of five columns (old line number, old
// line, the gutter with the arrows that copy a change across, new line number,
// new line), so that both panes scroll as one, and an
// overview strip beside it of where the changes lie in the whole file. Rows
// are read through the layer only while they are drawn and kept for a few
// screenfuls: millions of rows cost no string and no widget per row.
#pragma once

#include "pm/controls.h"
#include "pm/qt/mirror.h"
#include "pm/qt/rowtint.h"
#include "pm/qt/selection.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pm::qt {

class SideBySideModel : public QAbstractTableModel {
 public:
  enum Column { oldNumber, oldText, gutter, newNumber, newText };
  static constexpr int kColumns = 5;

  SideBySideModel(HWND hwnd, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The row as the source gives it, kept while it is drawn; null outside the rows shown.
  const PairSource::Row* rowAt(size_t row) const;
  // The rows changed; the view learns it on the next turn of the event loop,
  // or at once by refreshNow().
  void contentChanged();
  void refreshNow();
  void setTints(const RowTints& tints);
  const RowTints& tints() const { return tints_; }
  void setShownCharacters(size_t characters) { shownCharacters_ = characters; }
  // Called after rows were added (false) or the rows were replaced (true).
  std::function<void(bool reset)> shapeChanged;

 private:
  SideBySideData* control() const;
  void refresh();
  static PairSource::Side sideOf(int column);
  QString movedArrow(size_t row, PairSource::Side side) const;
  static QString movedTip(const PairSource::Cell& cell, PairSource::Side side);

  HWND hwnd_;
  size_t shown_ = 0;
  std::uint64_t reshapes_ = 0;
  const PairSource* source_ = nullptr;
  bool scheduled_ = false;
  size_t shownCharacters_ = 400;
  RowTints tints_;
  mutable std::unordered_map<size_t, PairSource::Row> kept_;
};

// Paints a cell: its tint or a band's hatching, the changed bytes of a line on
// a stronger tint with a mark under them, and the text cut at the cell's edge.
class SideBySideDelegate : public QStyledItemDelegate {
 public:
  SideBySideDelegate(const SideBySideModel* model, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintArrows(QPainter* painter, const QStyleOptionViewItem& option) const;
  void paintChanges(QPainter* painter, const QStyleOptionViewItem& option, const QRect& textRect,
                    const PairSource::Cell& cell, size_t shownBytes, bool selected) const;
  void frameSelectedTint(QPainter* painter, const QStyleOptionViewItem& option, int column) const;
  const SideBySideModel* model_;
};

class SideBySideTable : public QTableView {
 public:
  SideBySideTable(HWND hwnd, QWidget* parent);
  HWND hwnd() const { return hwnd_; }
  // Number columns as wide as the largest number can be; the two text
  // columns share the rest evenly.
  void fitColumns();
  // Both panes' lines are shifted left alike by the shift bar's value, so a
  // line wider than its pane is read by scrolling it sideways.
  void setShiftBar(QScrollBar* bar);
  int textShift() const;
  // A line this many pixels wide was drawn: the shift's range takes it in.
  void textDrawn(int width) const;
  // The rows were replaced: the widest line is measured anew.
  void forgetWidest();
  int rowHeight() const;
  // A person typing letters does not search millions of rows.
  void keyboardSearch(const QString&) override {}
  // The other end of a moved line: Enter on its row, or a double click on it.
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A press on an arrow in the gutter copies its change across.
  void mousePressEvent(QMouseEvent* event) override;
  std::function<void()> geometryChanged;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitRows();
  void fitShift();
  HWND hwnd_;
  QScrollBar* shiftBar_ = nullptr;
  mutable int widest_ = 0;  // the widest line drawn, with its margins
  mutable bool shiftScheduled_ = false;
};

// One mark for each pixel row, for the change among the rows it stands for,
// and a frame round the rows in view. A press or a drag jumps there.
class OverviewStrip : public QWidget {
 public:
  OverviewStrip(HWND hwnd, QWidget* parent);
  // The rows changed: the marks are read again on the next paint.
  void contentChanged();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void readMarks(const SideBySideData& sbs);
  void jumpTo(int y);
  HWND hwnd_;
  std::vector<PairSource::Changes> marks_;  // by pixel row; empty: to be read
};

class SideBySideWidget : public QWidget {
 public:
  SideBySideWidget(HWND hwnd, QWidget* parent);
  SideBySideTable* table() const { return table_; }
  OverviewStrip* strip() const { return strip_; }
  QScrollBar* shiftBar() const { return shiftBar_; }

 private:
  SideBySideTable* table_;
  OverviewStrip* strip_;
  QScrollBar* shiftBar_;
};

class SideBySideMirror : public Mirror {
 public:
  SideBySideMirror(HWND hwnd, QWidget* parent);
  SideBySideModel* tableModel() const { return model_; }

 protected:
  void syncGeometry() override;
  void syncContent() override;
  void syncSelection() override;
  void syncScroll() override;
  void syncAccessibleName() override;

 private:
  SideBySideWidget* view() const;
  void applyTop();
  void viewScrolled(int top);
  void measurePage();

  SideBySideModel* model_;
  SelectionSync* selection_;
  std::optional<size_t> wantedTop_;  // the program's top row, shown on the next turn
};

}  // namespace pm::qt
