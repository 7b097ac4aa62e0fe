#include "pm/qt/helpkey.h"

#include "pm/qt/mirror.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pm::qt {
namespace {

constexpr const char* kMenuProperty = "pm_menu_hwnd";
constexpr const char* kHelpOwnerProperty = "pm_help_owner";
constexpr const char* kHelpIdProperty = "pm_help_id";

// F1 in a standard dialog: its help request goes to the dialog's owner.
bool helpForStandardDialog(QWidget* widget) {
  QWidget* top = widget->window();
  QVariant owner = top->property(kHelpOwnerProperty);
  if (!owner.isValid()) return false;
  auto id = static_cast<USHORT>(top->property(kHelpIdProperty).toUInt());
  WinPostMsg(static_cast<HWND>(owner.toUInt()), WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  return true;
}

HWND menuOf(const QWidget* widget) {
  QVariant v = widget ? widget->property(kMenuProperty) : QVariant();
  return v.isValid() ? static_cast<HWND>(v.toUInt()) : 0;
}

// The owner of a window receives its help requests, as it receives its commands.
void requestHelp(HWND from, USHORT id, USHORT source) {
  Window* w = window(from);
  if (!w) return;
  HWND target = w->owner ? w->owner : w->parent;
  WinPostMsg(target, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(source, FALSE));
}

// The window a widget shows a part of: the nearest widget, from it up through
// its parents within its top-level window, that mirrors a window. The inner
// parts of a composite widget (a table in a container, the line edit of a
// spin box, a viewport) mirror none themselves.
HWND windowShownBy(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (HWND hwnd = hwndOfWidget(w)) return hwnd;
  return 0;
}

bool helpForMenu(QWidget* widget) {
  QAction* active = nullptr;
  if (auto* menu = qobject_cast<QMenu*>(widget)) active = menu->activeAction();
  if (auto* bar = qobject_cast<QMenuBar*>(widget)) active = bar->activeAction();
  HWND menu = menuOf(widget);
  if (!menu || !active || !active->data().isValid()) return false;
  requestHelp(menu, static_cast<USHORT>(active->data().toUInt()), CMDSRC_MENU);
  return true;
}

}  // namespace

void markHelpWindow(QWidget* window, unsigned int owner, unsigned short id) {
  window->setProperty(kHelpOwnerProperty, QVariant::fromValue(owner));
  window->setProperty(kHelpIdProperty, QVariant::fromValue(static_cast<uint>(id)));
}

void markMenuWidget(QWidget* menuWidget, unsigned int hwnd) {
  menuWidget->setProperty(kMenuProperty, QVariant::fromValue(hwnd));
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (helpForMenu(widget) || helpForStandardDialog(widget)) return true;
  // Only the focus widget's press counts; the same event is offered to its parents.
  if (widget != QApplication::focusWidget()) return false;
  HWND focused = windowShownBy(widget);
  if (!focused) return false;
  requestHelp(focused, static_cast<USHORT>(window(focused)->id), CMDSRC_OTHER);
  return true;
}

}  // namespace pm::qt
