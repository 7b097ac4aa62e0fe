/*
 * Connects the window model to Qt by keeping a map from window handles to mirrors: creation
 * notices add a mirror, change notices are passed on to it, and destruction notices erase it along
 * with its widget. The program's own loop stays in charge; wait() hands control to Qt until wake()
 * has set the shared pending flag, and poll() gives Qt short turns while the program is busy. A
 * message box blocks its caller by running that same loop until there is an answer.
 */
#include "pm/qt/qtdriver.h"

#include "pm/qt/destroyedwindows.h"
#include "pm/qt/helpkey.h"
#include "pm/qt/helpwindow.h"
#include "pm/qt/mirror.h"
#include "pm/qt/widgets.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace pm::qt {
namespace {

QtDriver* installed = nullptr;

// Qt's own events get a turn at least this often while the queue never empties.
constexpr qint64 kEventTurnMs = 15;

struct ButtonChoice {
  QMessageBox::StandardButton button;
  ULONG answer;
};

// The order of each list matters: messageBox takes the first entry as the default button, except
// for the save/discard/cancel set, and the last as the escape answer. MB_YESNO therefore answers
// MBID_NO on Escape. A style not listed gets a single OK button.
std::vector<ButtonChoice> buttonsOf(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, MBID_ABORT}, {QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Ignore, MBID_IGNORE}};
    case MB_YESNO: return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_CANCEL: return {{QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ENTER: return {{QMessageBox::Ok, MBID_ENTER}};
    case MB_SAVEDISCARDCANCEL:
      return {{QMessageBox::Save, MBID_SAVE}, {QMessageBox::Discard, MBID_DISCARD}, {QMessageBox::Cancel, MBID_CANCEL}};
    default: return {{QMessageBox::Ok, MBID_OK}};
  }
}

QMessageBox::Icon iconOf(ULONG style) {
  switch (style & 0x00F0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    case MB_ICONHAND: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
  }
}

// Whether the program is ending: a WM_QUIT waits at the front of the queue,
// where the layer's loops leave it for the outermost one.
bool quitWaiting() {
  // PM_NOREMOVE leaves the message in the queue, so asking does not use up the quit.
  QMSG m;
  return WinPeekMsg(0, &m, 0, 0, 0, PM_NOREMOVE) && m.msg == WM_QUIT;
}

}  // namespace

QtDriver* current() { return installed; }

// The dispatcher is looked up once and kept, so that wake() can reach the application's event loop
// from another thread.
QtDriver::QtDriver() : dispatcher_(QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
  sinceEvents_.start();
  helpKey_ = std::make_unique<HelpKey>();
  QCoreApplication::instance()->installEventFilter(helpKey_.get());
  destroyed_ = std::make_unique<DestroyedWindows>([this](WId id) { nativeWindowGone(id); });
}

// Defined here because the header only declares the mirror and help types, and their unique_ptr
// members need the complete types to delete them.
QtDriver::~QtDriver() = default;

void QtDriver::wait() {
  // The exchange reads and clears the flag in one step, so a wake that came before this call makes
  // it return at once. Qt may also come back for events that have nothing to do with a wake; the
  // loop then waits again.
  while (!pending_.exchange(false)) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No exec() runs, so objects Qt deletes later are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  sinceEvents_.restart();
}

void QtDriver::wake() {
  // Only the first wake after a wait needs to stir the event loop.
  if (!pending_.exchange(true)) dispatcher_->wakeUp();
}

void QtDriver::poll() {
  if (sinceEvents_.elapsed() < kEventTurnMs) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  sinceEvents_.restart();
}

void QtDriver::desktopSize(LONG& cx, LONG& cy) {
  QScreen* screen = QApplication::primaryScreen();
  QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  cx = r.width();
  cy = r.height();
}

QWidget* QtDriver::widgetOf(HWND hwnd) const {
  Mirror* m = mirrorOf(hwnd);
  return m ? m->widget() : nullptr;
}

Mirror* QtDriver::mirrorOf(HWND hwnd) const {
  auto it = mirrors_.find(hwnd);
  return it == mirrors_.end() ? nullptr : it->second.get();
}

void QtDriver::windowCreated(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return;
  // The parent's mirror is looked up here, so a parent has to be announced before its children for
  // them to find it. A window that gets no mirror has no map entry, and widgetOf answers null for
  // it.
  std::unique_ptr<Mirror> m = makeMirror(*w, mirrorOf(w->parent));
  if (!m) return;
  Mirror* raw = m.get();
  // The mirror is in the map before it is synced, so lookups made during the sync already find it.
  mirrors_.emplace(hwnd, std::move(m));
  raw->syncAll();
}

void QtDriver::windowDestroyed(HWND hwnd) { mirrors_.erase(hwnd); }

void QtDriver::nativeWindowGone(WId id) {
  for (const auto& [hwnd, mirror] : mirrors_) {
    Window* w = window(hwnd);
    QWidget* shown = mirror->widget();
    // Only frames without a parent window count. internalWinId() reads the id without making Qt
    // create a native window, as winId() could. The quit is posted rather than sent, so it is not
    // handled while the map is being walked.
    if (w && w->cls == WC_FRAME && !window(w->parent) && shown && shown->internalWinId() == id)
      WinPostMsg(hwnd, WM_QUIT, 0, 0);
  }
}

void QtDriver::windowChanged(HWND hwnd, Change what) {
  if (Mirror* m = mirrorOf(hwnd)) m->sync(what);
}

void QtDriver::dialogStarted(HWND dlg) {
  if (Mirror* m = mirrorOf(dlg)) m->sync(Change::Visibility);
}

void QtDriver::setClipboardText(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string QtDriver::clipboardText() { return QApplication::clipboard()->text().toStdString(); }

void QtDriver::alarm(ULONG) { QApplication::beep(); }

ULONG QtDriver::messageBox(HWND owner, PCSZ text, PCSZ title, ULONG, ULONG style) {
  QWidget* parent = widgetOf(topLevelOf(owner));
  // The parent widget may delete the box while the loop below runs. The guarded pointer then turns
  // null, which ends the loop and makes the final delete harmless.
  QPointer<QMessageBox> box = new QMessageBox(iconOf(style), QString::fromUtf8(title ? title : ""),
                                              QString::fromUtf8(text ? text : ""), QMessageBox::NoButton, parent);
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  box->setWindowModality(Qt::ApplicationModal);
  auto choices = buttonsOf(style);
  for (const ButtonChoice& c : choices) box->addButton(c.button);
  // Work that would be lost is kept by Enter as by Escape.
  const bool keepByDefault = (style & 0x000F) == MB_SAVEDISCARDCANCEL;
  box->setDefaultButton(keepByDefault ? choices.back().button : choices.front().button);
  box->setEscapeButton(choices.back().button);

  bool answered = false;
  // This answer stands unless a button is clicked, so closing the box, losing it with its parent
  // or a waiting quit all give the escape answer.
  ULONG answer = choices.back().answer;
  // The handler refers to local variables; the box is its context and is gone before the function
  // returns, so it cannot run later. The wake() lets a blocked wait() return so that the condition
  // is tested again.
  QObject::connect(box, &QMessageBox::finished, box, [&] {
    if (QAbstractButton* clicked = box->clickedButton()) {
      for (const ButtonChoice& c : choices)
        if (box->button(c.button) == clicked) answer = c.answer;
    }
    answered = true;
    wake();
  });
  // show() returns at once, unlike exec(), which would run Qt's own loop instead of the layer's.
  box->show();
  // Posted messages keep being dispatched while the box waits for its answer.
  // A program told to quit takes the box's escape answer, as a dialog is
  // cancelled then, and goes on to end.
  pumpUntil([&] { return answered || !box || quitWaiting(); });
  delete box.data();
  return answer;
}

Installed::Installed() : driver_(std::make_unique<QtDriver>()) {
  installed = driver_.get();
  setDriver(driver_.get());
}

Installed::~Installed() {
  // Both pointers are cleared in the body because driver_ is destroyed only after it, so neither
  // is left pointing at a deleted driver.
  setDriver(nullptr);
  installed = nullptr;
}

}  // namespace pm::qt
