#include "pm/qt/containerview.h"

#include "pm/controls.h"
#include "pm/qt/widgets.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace pm::qt {

ContainerModel::ContainerModel(HWND hwnd, QObject* parent) : QAbstractTableModel(parent), hwnd_(hwnd) {}

ContainerData* ContainerModel::container() const {
  Window* w = window(hwnd_);
  return w ? w->as<ContainerData>() : nullptr;
}

int ContainerModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int ContainerModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownColumns_);
}

QVariant ContainerModel::data(const QModelIndex& index, int role) const {
  ContainerData* c = container();
  if (!c || !index.isValid()) return {};
  size_t row = index.row(), column = index.column();
  if (row >= c->records.size() || column >= c->columns.size()) return {};
  const FIELDINFO* field = c->columns[column];
  switch (role) {
    case Qt::DisplayRole: {
      // Byte for byte: the data columns show file bytes, one character each.
      const char* text = c->cellText(c->records[row], field);
      return text ? QString::fromLatin1(text) : QString();
    }
    case Qt::TextAlignmentRole: {
      Qt::Alignment h = (field->flData & CFA_RIGHT) ? Qt::AlignRight
                        : (field->flData & CFA_CENTER) ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
      return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant ContainerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  ContainerData* c = container();
  if (!c || orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= c->columns.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  const FIELDINFO* field = c->columns[section];
  switch (role) {
    case Qt::DisplayRole:
      return field->pTitleData ? QString::fromLatin1(static_cast<const char*>(field->pTitleData)) : QString();
    case Qt::TextAlignmentRole: {
      Qt::Alignment h = (field->flTitle & CFA_CENTER) ? Qt::AlignHCenter
                        : (field->flTitle & CFA_RIGHT) ? Qt::AlignRight
                                                       : Qt::AlignLeft;
      return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

void ContainerModel::contentChanged() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void ContainerModel::refresh() {
  scheduled_ = false;
  ContainerData* c = container();
  if (!c) return;
  size_t rows = c->records.size();
  bool wasEmpty = shownRows_ == 0;
  if (c->reshapes != reshapes_ || rows < shownRows_ || c->columns.size() != shownColumns_) {
    beginResetModel();
    reshapes_ = c->reshapes;
    shownRows_ = rows;
    shownColumns_ = c->columns.size();
    endResetModel();
  } else if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), static_cast<int>(shownRows_), static_cast<int>(rows - 1));
    shownRows_ = rows;
    endInsertRows();
  } else {
    return;
  }
  if (firstRowsShown && wasEmpty && shownRows_ > 0) firstRowsShown();
}

ContainerWidget::ContainerWidget(HWND hwnd, QWidget* parent)
    : QWidget(parent),
      hwnd_(hwnd),
      title_(new QLabel(this)),
      separator_(new QFrame(this)),
      table_(new QTableView(this)) {
  title_->setAlignment(Qt::AlignHCenter);
  separator_->setFrameShape(QFrame::HLine);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(title_);
  layout->addWidget(separator_);
  layout->addWidget(table_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->setShowGrid(true);
  table_->setFocusPolicy(Qt::StrongFocus);
  fitRowsToFont();
}

void ContainerWidget::fitRowsToFont() {
  // Every cell has two lines: the hex digits stand one above the other.
  int height = 2 * table_->fontMetrics().lineSpacing() + 6;
  table_->verticalHeader()->setMinimumSectionSize(height);
  table_->verticalHeader()->setDefaultSectionSize(height);
}

void ContainerWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    fitRowsToFont();
    table_->resizeColumnsToContents();
  }
}

void ContainerWidget::syncSettings() {
  Window* w = pm::window(hwnd_);
  ContainerData* c = w ? w->as<ContainerData>() : nullptr;
  if (!c) return;
  // The details view is the one view shown, always with its column titles; the
  // container title shows when the container holds one.
  ULONG attr = c->cnrinfo.flWindowAttr;
  bool titled = (attr & CA_CONTAINERTITLE) && !c->title.empty();
  title_->setText(QString::fromLatin1(c->title.c_str()));
  title_->setVisible(titled);
  separator_->setVisible(titled && (attr & CA_TITLESEPARATOR));
}

ContainerMirror::ContainerMirror(HWND hwnd, QWidget* parent)
    : Mirror(hwnd, new ContainerWidget(hwnd, parent)), model_(new ContainerModel(hwnd, widget())) {
  auto* view = static_cast<ContainerWidget*>(widget());
  view->table()->setModel(model_);
  model_->firstRowsShown = [view] { view->table()->resizeColumnsToContents(); };
}

void ContainerMirror::syncContent() {
  static_cast<ContainerWidget*>(widget())->syncSettings();
  model_->contentChanged();
}

}  // namespace pm::qt
