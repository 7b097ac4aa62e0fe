#include "pm/qt/widgets.h"

#include "pm/controls.h"
#include "pm/drop.h"
#include "pm/qt/qtdriver.h"
#include "pm/resource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace pm::qt {
namespace {

QRect availableScreen() {
  QScreen* screen = QApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect keepOnScreen(QRect r) {
  QRect screen = availableScreen();
  r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() - r.width())));
  r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() - r.height())));
  return r;
}

// A file manager's drop names files as file: URLs. Names longer than a path
// can be are cut to that length (the program refuses them in any case), and
// only the first few names of a drop are taken.
constexpr qsizetype kLongestDroppedName = 4096;
constexpr size_t kMostDroppedNames = 16;

std::vector<std::string> localFilesOf(const QMimeData* mime) {
  std::vector<std::string> names;
  if (!mime || !mime->hasUrls()) return names;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    QByteArray name = url.toLocalFile().toUtf8();
    if (name.isEmpty()) continue;
    names.emplace_back(name.constData(), static_cast<size_t>(std::min(name.size(), kLongestDroppedName)));
    if (names.size() == kMostDroppedNames) break;
  }
  return names;
}

// Offers to take a drag that brings local files; false for any other drag.
bool acceptFiles(QDragMoveEvent* event) {
  if (localFilesOf(event->mimeData()).empty()) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// Hands the files of a drop to the layer; false when the drop brings none.
bool dropFilesOn(HWND hwnd, QDropEvent* event) {
  const std::vector<std::string> names = localFilesOf(event->mimeData());
  if (names.empty()) return false;
  event->setDropAction(Qt::CopyAction);
  if (pm::dropFiles(hwnd, names))
    event->accept();
  else
    event->ignore();
  return true;
}

QIcon iconFor(ULONG id) {
  const auto& icons = program_resources().icons;
  auto it = icons.find(id);
  if (it == icons.end()) return {};
  return QIcon(QPixmap(it->second));
}

}  // namespace

void placeChildren(HWND parent) {
  QtDriver* d = current();
  Window* w = window(parent);
  if (!d || !w) return;
  for (HWND child : w->children)
    if (Mirror* m = d->mirrorOf(child)) m->sync(Change::Geometry);
}

HWND topLevelOf(HWND hwnd) {
  Window* w = window(hwnd);
  while (w && window(w->parent)) w = window(w->parent);
  return w ? w->hwnd : 0;
}

void focusEntered(HWND hwnd) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
}

void focusLeft(HWND hwnd) {
  // Decided once Qt has settled where the focus went.
  QTimer::singleShot(0, [hwnd] {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) return;
    QWidget* now = QApplication::focusWidget();
    if (now && hwndOfWidget(now) && now->hasFocus()) return;
    WinSetFocus(HWND_DESKTOP, topLevelOf(hwnd));
  });
}

void postButtonCommand(HWND button) {
  Window* w = window(button);
  if (!w || !w->enabled) return;
  WinPostMsg(w->owner ? w->owner : w->parent, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(w->id)),
             MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

// ---------------------------------------------------------------- program windows
PaneWidget::PaneWidget(HWND hwnd, bool isClient, QWidget* parent)
    : QWidget(parent), hwnd_(hwnd), isClient_(isClient) {
  setAutoFillBackground(true);
}

void PaneWidget::paintEvent(QPaintEvent* event) {
  WinSendMsg(hwnd_, WM_PAINT, 0, 0);
  QWidget::paintEvent(event);
}

void PaneWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The client's size is Qt's to decide; the program learns it by WM_SIZE.
  if (isClient_) WinSetWindowPos(hwnd_, HWND_TOP, 0, 0, width(), height(), SWP_SIZE | SWP_MOVE);
  placeChildren(hwnd_);
}

PaneMirror::PaneMirror(HWND hwnd, bool isClient, QWidget* parent)
    : Mirror(hwnd, new PaneWidget(hwnd, isClient, parent)), isClient_(isClient) {}

void PaneMirror::syncGeometry() {
  if (!isClient_) {
    Mirror::syncGeometry();
    return;
  }
  // The frame sized its client in the model; Qt decides the real size. The
  // program hears it by a WM_SIZE once this change is over.
  Window* w = model();
  QWidget* pane = widget();
  if (w->cx == pane->width() && w->cy == pane->height()) return;
  HWND client = hwnd();
  QTimer::singleShot(0, pane, [client, pane] {
    WinSetWindowPos(client, HWND_TOP, 0, 0, pane->width(), pane->height(), SWP_SIZE | SWP_MOVE);
  });
}

void PaneMirror::syncVisibility() {
  if (!isClient_) Mirror::syncVisibility();
}

// ---------------------------------------------------------------- frame
FrameWidget::FrameWidget(HWND hwnd) : hwnd_(hwnd) { setAcceptDrops(true); }

// Files dropped anywhere in the window but on a field that takes them itself.
void FrameWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptFiles(event)) event->ignore();
}

void FrameWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptFiles(event)) event->ignore();
}

void FrameWidget::dropEvent(QDropEvent* event) {
  if (!dropFilesOn(hwnd_, event)) event->ignore();
}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The program decides: its WM_CLOSE ends the run once the welcome box is answered.
  event->ignore();
  WinPostMsg(hwnd_, WM_CLOSE, 0, 0);
}

void FrameWidget::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange)
    WinPostMsg(hwnd_, WM_ACTIVATE, MPFROMSHORT(isActiveWindow() ? TRUE : FALSE), MPFROMHWND(hwnd_));
}

FrameMirror::FrameMirror(HWND hwnd) : Mirror(hwnd, new FrameWidget(hwnd)) {}

void FrameMirror::adoptClient(QWidget* client) { frame()->setCentralWidget(client); }

void FrameMirror::adoptMenuBar(QMenuBar* menuBar) { frame()->setMenuBar(menuBar); }

void FrameMirror::syncText() { frame()->setWindowTitle(QString::fromStdString(model()->text)); }

void FrameMirror::syncGeometry() {
  Window* w = model();
  if (w->maximized || w->cx <= 0 || w->cy <= 0) return;
  QRect screen = availableScreen();
  frame()->setGeometry(keepOnScreen(QRect(screen.left() + w->x, screen.bottom() + 1 - (w->y + w->cy), w->cx, w->cy)));
}

void FrameMirror::syncVisibility() {
  Window* w = model();
  // The icon is known once the frame has been made (FCF_ICON).
  if (FrameData* data = w->as<FrameData>(); data && data->icon && frame()->windowIcon().isNull())
    frame()->setWindowIcon(iconFor(data->icon));
  if (!w->visible) {
    frame()->hide();
    return;
  }
  if (w->maximized) {
    // Without a window manager a maximise request is not honoured: take the
    // whole screen in any case.
    frame()->setGeometry(availableScreen());
    frame()->showMaximized();
  } else {
    frame()->show();
  }
}

void FrameMirror::syncFocus() {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd()) return;
  if (!frame()->isActiveWindow()) frame()->activateWindow();
}

// ---------------------------------------------------------------- dialogs
DialogWidget::DialogWidget(HWND hwnd, QWidget* ownerWindow)
    : QWidget(ownerWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      hwnd_(hwnd) {
  setWindowModality(Qt::ApplicationModal);
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  Window* w = pm::window(hwnd_);
  if (!w) return;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      HWND focused = hwndOfWidget(QApplication::focusWidget());
      Window* f = pm::window(focused);
      ULONG command = (f && f->cls == WC_BUTTON && f->parent == hwnd_) ? f->id : w->defaultButton;
      if (!command) break;
      WinPostMsg(hwnd_, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(command)),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      return;
    }
    case Qt::Key_Escape:
      WinPostMsg(hwnd_, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  WinPostMsg(hwnd_, WM_CLOSE, 0, 0);
}

DialogMirror::DialogMirror(HWND hwnd, QWidget* ownerWindow) : Mirror(hwnd, new DialogWidget(hwnd, ownerWindow)) {}

void DialogMirror::syncText() { widget()->setWindowTitle(QString::fromStdString(model()->text)); }

void DialogMirror::syncGeometry() {
  Window* w = model();
  QSize size(dialogUnitsToPixelsX(w->cx), dialogUnitsToPixelsY(w->cy));
  // Where a person looks: the middle of the owner, or of the screen when the
  // owner is not shown; never partly off the screen.
  QWidget* owner = widget()->parentWidget();
  const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : availableScreen();
  QRect placed(QPoint(), size);
  placed.moveCenter(over.center());
  widget()->setFixedSize(size);
  widget()->move(keepOnScreen(placed).topLeft());
  placeChildren(hwnd());
}

// A label's marked letter (~ in its text) moves the keyboard to the control
// that follows the label: the next one that takes the focus.
void giveLabelsTheirBuddies(QWidget* dialog) {
  QLabel* waiting = nullptr;
  for (QObject* child : dialog->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().contains(u'&') && !label->buddy()) waiting = label;
    } else if (waiting && w->focusPolicy() != Qt::NoFocus) {
      waiting->setBuddy(w);
      waiting = nullptr;
    }
  }
}

void DialogMirror::syncVisibility() {
  if (model()->visible) {
    giveLabelsTheirBuddies(widget());
    widget()->show();
    widget()->raise();
    widget()->activateWindow();
  } else {
    widget()->hide();
  }
}

// ---------------------------------------------------------------- statics
StaticMirror::StaticMirror(HWND hwnd, ULONG style, QWidget* parent)
    : Mirror(hwnd, (style & 0xFF) == SS_GROUPBOX ? static_cast<QWidget*>(new QGroupBox(parent))
                                                  : static_cast<QWidget*>(new QLabel(parent))),
      isGroupBox_((style & 0xFF) == SS_GROUPBOX) {
  if (auto* label = qobject_cast<QLabel*>(widget())) {
    Qt::Alignment align = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    label->setAlignment(align);
    label->setWordWrap((style & DT_WORDBREAK) != 0);
    label->setTextFormat(Qt::PlainText);
  }
}

void StaticMirror::syncText() {
  // A ~ marks the letter that moves to the control after the label.
  const std::string& given = model()->text;
  const QString text = given.find('~') != std::string::npos ? mnemonicText(given) : QString::fromStdString(given);
  if (isGroupBox_)
    static_cast<QGroupBox*>(widget())->setTitle(text);
  else
    static_cast<QLabel*>(widget())->setText(text);
}

// ---------------------------------------------------------------- push buttons
PushButton::PushButton(HWND hwnd, QWidget* parent) : QPushButton(parent), hwnd_(hwnd) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [hwnd] { postButtonCommand(hwnd); });
}

void PushButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  focusEntered(hwnd_);
}

void PushButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  focusLeft(hwnd_);
}

ButtonMirror::ButtonMirror(HWND hwnd, ULONG style, QWidget* parent) : Mirror(hwnd, new PushButton(hwnd, parent)) {
  static_cast<PushButton*>(widget())->setDefault((style & BS_DEFAULT) != 0);
}

void ButtonMirror::syncText() { static_cast<PushButton*>(widget())->setText(mnemonicText(model()->text)); }

// ---------------------------------------------------------------- entry fields
LineEdit::LineEdit(HWND hwnd, QWidget* parent) : QLineEdit(parent), hwnd_(hwnd) {}

// Dropped files fill the field through the program; dropped text is the line edit's.
void LineEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptFiles(event)) QLineEdit::dragEnterEvent(event);
}

void LineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptFiles(event)) QLineEdit::dragMoveEvent(event);
}

void LineEdit::dropEvent(QDropEvent* event) {
  if (!dropFilesOn(hwnd_, event)) QLineEdit::dropEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  focusEntered(hwnd_);
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  focusLeft(hwnd_);
}

EntryFieldMirror::EntryFieldMirror(HWND hwnd, ULONG style, QWidget* parent) : Mirror(hwnd, new LineEdit(hwnd, parent)) {
  auto* edit = static_cast<LineEdit*>(widget());
  edit->setReadOnly((style & ES_READONLY) != 0);
  edit->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) { typed(text); });
}

void EntryFieldMirror::typed(const QString& text) {
  Window* w = model();
  if (!w) return;
  // The model's limit counts bytes; never cut inside a character.
  QByteArray bytes = text.toUtf8();
  if (bytes.size() > w->textLimit) {
    qsizetype n = std::max<LONG>(w->textLimit, 0);
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    bytes.truncate(n);
  }
  WinSetWindowText(hwnd(), bytes.constData());
  if (w->owner)
    WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(w->id), EN_CHANGE), MPFROMHWND(hwnd()));
}

void EntryFieldMirror::syncText() {
  auto* edit = static_cast<LineEdit*>(widget());
  QString text = QString::fromStdString(model()->text);
  if (edit->text() != text) edit->setText(text);
}

void EntryFieldMirror::syncAttributes() { static_cast<LineEdit*>(widget())->setMaxLength(model()->textLimit); }

}  // namespace pm::qt
