#include "pm/qt/containerview.h"

#include "pm/controls.h"
#include "pm/qt/rowtext.h"
#include "pm/qt/rowtint.h"
#include "pm/qt/widgets.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <climits>

namespace pm::qt {

namespace {

// A view counts its rows in an int.
constexpr size_t kMostRows = INT_MAX;

}  // namespace

ByteCellDelegate::ByteCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const RowTints& ByteCellDelegate::tintsFor(const QPalette& palette) const {
  const QRgb base = palette.color(QPalette::Active, QPalette::Base).rgb();
  if (!tintsKnown_ || base != tintsBase_) {
    tints_ = rowTintsFor(palette);
    tintsBase_ = base;
    tintsKnown_ = true;
  }
  return tints_;
}

// A cell of bytes with some that differ: the view's background, selection and
// focus as for any cell, then the text line by line, each differing byte's
// characters on a tint with a mark under the last line, so that the mark is
// there without the colour too. A gap's positions are hatched as the empty
// bands of Side by Side are, so they read as missing, not as blank. At most 16
// characters a line are measured; a position past a line's end (a gap in the
// characters) is as wide as a space.
void ByteCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const uint differing = index.data(kDifferingBytesRole).toUInt();
  const uint gaps = index.data(kGapBytesRole).toUInt();
  if (!differing && !gaps) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  textRect.adjust(margin, 0, -margin, 0);
  // The model's own text: the option's has its line feeds turned into line separators.
  const QStringList lines = index.data(Qt::DisplayRole).toString().split(u'\n');
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QFontMetrics metrics(opt.font);
  const int step = metrics.leading() + metrics.height();
  const int space = metrics.horizontalAdvance(u' ');
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  if (gaps) widest = std::max(widest, static_cast<int>(std::bit_width(gaps)) * space);
  const QRect block = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                          QSize(widest, static_cast<int>(lines.size()) * step), textRect);
  const bool selected = opt.state.testFlag(QStyle::State_Selected);
  const QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  const RowTints& tints = tintsFor(opt.palette);
  const QColor textColour = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

  painter->save();
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  for (qsizetype l = 0; l < lines.size(); ++l) {
    const QString& line = lines[l];
    const int top = block.top() + static_cast<int>(l) * step;
    const bool last = l == lines.size() - 1;
    int x = block.left();
    for (qsizetype i = 0; i < 16 && (i < line.size() || gaps >> i); ++i) {
      const int width = i < line.size() ? metrics.horizontalAdvance(line[i]) : space;
      if (gaps & (1u << i)) {
        painter->fillRect(QRect(x, top, width, step), QBrush(tints.band, Qt::BDiagPattern));
      } else if (differing & (1u << i)) {
        const QRect byte(x, top, width, step);
        // On a selected row the selection stays and the byte is underlined
        // alone: a frame would run through the digits of a tight font.
        if (selected)
          painter->fillRect(QRect(x, byte.bottom() - 1, width, 2), textColour);
        else
          painter->fillRect(byte, tints.differingByte);
        if (last && !selected) painter->fillRect(QRect(x, byte.bottom() - 1, width, 2), tints.differingMark);
      }
      x += width;
    }
    painter->setPen(textColour);
    painter->drawText(QPoint(block.left(), top + metrics.leading() + metrics.ascent()), line);
  }
  painter->restore();
}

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
  if (row >= c->rowCount() || column >= c->columns.size()) return {};
  // The records come first, then the source's rows.
  const bool sourced = row >= c->records.size() && c->source;
  const size_t sourceRow = row - c->records.size();
  switch (role) {
    case Qt::DisplayRole:
      // Byte for byte: the data columns show file bytes, one character each.
      return shownLatin1(c->rowText(row, column), shownCharacters_);
    case kDifferingBytesRole:
      return sourced && c->source->showsBytes(column) ? c->source->differingBytes(sourceRow) : 0u;
    case kGapBytesRole:
      return sourced && c->source->showsBytes(column) ? c->source->gapBytes(sourceRow, column) : 0u;
    case Qt::AccessibleTextRole:
      if (sourced && column == 0) return shownUtf8(c->source->accessibleText(sourceRow), shownCharacters_);
      return shownLatin1(c->rowText(row, column), shownCharacters_).replace(u'\n', u' ').trimmed();
    case Qt::TextAlignmentRole: {
      const FIELDINFO* field = c->columns[column];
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
  const size_t rows = std::min(c->rowCount(), kMostRows);
  const size_t records = c->records.size();
  // The source's rows come after the records: while they are shown, more
  // records are an insertion in the middle, not at the end.
  const bool movedSourceRows = records != shownRecords_ && c->rowCount() > records;
  if (c->reshapes != reshapes_ || rows < shownRows_ || c->columns.size() != shownColumns_ || movedSourceRows) {
    beginResetModel();
    reshapes_ = c->reshapes;
    shownRows_ = rows;
    shownRecords_ = records;
    shownColumns_ = c->columns.size();
    endResetModel();
    if (shapeChanged) shapeChanged(true);
  } else if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), static_cast<int>(shownRows_), static_cast<int>(rows - 1));
    shownRows_ = rows;
    shownRecords_ = records;
    endInsertRows();
    if (shapeChanged) shapeChanged(false);
  }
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
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->setShowGrid(true);
  table_->setFocusPolicy(Qt::StrongFocus);
  // Tab leaves the table for the next control rather than moving along a row.
  table_->setTabKeyNavigation(false);
  table_->setItemDelegate(new ByteCellDelegate(table_));
  fitRowsToFont();
}

void ContainerWidget::fitRowsToFont() {
  // Every cell has two lines: the hex digits stand one above the other.
  int height = 2 * table_->fontMetrics().lineSpacing() + 6;
  table_->verticalHeader()->setMinimumSectionSize(height);
  table_->verticalHeader()->setDefaultSectionSize(height);
  if (auto* m = dynamic_cast<ContainerModel*>(table_->model()))
    m->setShownCharacters(screenfulOfCharacters(table_->fontMetrics()));
}

void ContainerWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The table and its header have taken the font by now.
    fitRowsToFont();
    fitColumns(true);
  }
}

int ContainerWidget::widthNeeded(int column) const {
  const QAbstractItemModel* m = table_->model();
  int width = table_->horizontalHeader()->sectionSizeHint(column);
  const int rows = m->rowCount();
  // The grid line takes a pixel of each cell.
  const int grid = table_->showGrid() ? 1 : 0;
  for (int row : {0, rows - 1})
    if (row >= 0) width = std::max(width, table_->sizeHintForIndex(m->index(row, column)).width() + grid);
  return width;
}

void ContainerWidget::fitColumns(bool afresh) {
  const QAbstractItemModel* m = table_->model();
  if (!m) return;
  const int columns = m->columnCount();
  if (afresh) fitted_.assign(columns, 0);
  fitted_.resize(columns, 0);
  for (int column = 0; column < columns; ++column) {
    int width = widthNeeded(column);
    if (width <= fitted_[column]) continue;
    fitted_[column] = width;
    table_->horizontalHeader()->resizeSection(column, width);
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
  Window* w = window(hwnd);
  selection_ = new SelectionSync(hwnd, view->table(), w && (w->style & CCS_EXTENDSEL));
  view->fitRowsToFont();
  model_->shapeChanged = [view](bool reset) { view->fitColumns(reset); };
}

void ContainerMirror::syncSelection() { selection_->modelChanged(); }

void ContainerMirror::syncGeometry() {
  Mirror::syncGeometry();
  auto* view = static_cast<ContainerWidget*>(widget());
  view->table()->setFocusPolicy(largeEnoughToUse(view) ? Qt::StrongFocus : Qt::NoFocus);
}

void ContainerMirror::syncAccessibleName() {
  Mirror::syncAccessibleName();
  auto* view = static_cast<ContainerWidget*>(widget());
  view->table()->setAccessibleName(view->accessibleName());
}

void ContainerMirror::syncContent() {
  static_cast<ContainerWidget*>(widget())->syncSettings();
  model_->contentChanged();
}

}  // namespace pm::qt
