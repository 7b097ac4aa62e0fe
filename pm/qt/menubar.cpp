#include "pm/qt/menubar.h"

#include "pm/controls.h"
#include "pm/qt/helpkey.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>

#include <algorithm>

namespace pm::qt {
namespace {

// The application's style, except that a disabled item can be highlighted, by
// the mouse and by the arrow keys, so that F1 on it shows its help.
class HighlightDisabledItems : public QProxyStyle {
 public:
  HighlightDisabledItems() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The key sequence of an accelerator; empty for a key Qt has no name for here.
QKeySequence keySequence(const ACCEL& a) {
  int key = 0;
  if ((a.fs & AF_VIRTUALKEY) && a.key >= VK_F1 && a.key <= VK_F12)
    key = Qt::Key_F1 + (a.key - VK_F1);
  else if ((a.fs & AF_VIRTUALKEY) && (a.key == VK_LEFT || a.key == VK_RIGHT))
    key = a.key == VK_LEFT ? Qt::Key_Left : Qt::Key_Right;
  else if ((a.fs & AF_CHAR) && a.key >= 'a' && a.key <= 'z')
    key = Qt::Key_A + (a.key - 'a');
  else if ((a.fs & AF_CHAR) && ((a.key >= 'A' && a.key <= 'Z') || (a.key >= '0' && a.key <= '9')))
    key = a.key;  // Qt's codes of these keys are their characters
  if (!key) return {};
  Qt::KeyboardModifiers modifiers;
  if (a.fs & AF_SHIFT) modifiers |= Qt::ShiftModifier;
  if (a.fs & AF_CONTROL) modifiers |= Qt::ControlModifier;
  if (a.fs & AF_ALT) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace

MenuBarMirror::MenuBarMirror(HWND hwnd) : Mirror(hwnd, new QMenuBar) {
  bar()->setNativeMenuBar(false);
  markMenuWidget(bar(), hwnd);
}

const MenuItem* MenuBarMirror::itemAt(const Path& path) const {
  Window* w = model();
  MenuData* menu = w ? w->as<MenuData>() : nullptr;
  if (!menu || path.empty()) return nullptr;
  const std::vector<MenuItem>* items = &menu->items;
  const MenuItem* item = nullptr;
  for (size_t index : path) {
    if (index >= items->size()) return nullptr;
    item = &(*items)[index];
    items = &item->submenu;
  }
  return item;
}

void MenuBarMirror::syncContent() {
  bar()->clear();
  actions_.clear();
  Window* w = model();
  MenuData* menu = w ? w->as<MenuData>() : nullptr;
  if (!menu) return;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& top = menu->items[i];
    if (top.style & MIS_SEPARATOR) continue;
    QMenu* pullDown = bar()->addMenu(mnemonicText(top.text));
    prepare(pullDown);
    pullDown->menuAction()->setData(static_cast<uint>(top.id));
    actions_.push_back({{i}, pullDown->menuAction()});
    USHORT id = top.id;
    QObject::connect(pullDown, &QMenu::aboutToShow, pullDown, [this, id] { opened(id); });
    build(pullDown, top.submenu, {i});
  }
  makeShortcuts();
  syncAttributes();
}

const std::vector<ACCEL>* MenuBarMirror::accelerators() const {
  Window* menu = model();
  Window* frame = menu ? window(menu->owner) : nullptr;
  FrameData* data = frame ? frame->as<FrameData>() : nullptr;
  return data ? &data->accelerators : nullptr;
}

void MenuBarMirror::makeShortcuts() {
  for (QShortcut* shortcut : shortcuts_) delete shortcut;
  shortcuts_.clear();
  const std::vector<ACCEL>* table = accelerators();
  if (!table) return;
  const HWND frame = model()->owner;
  for (const ACCEL& a : *table) {
    QKeySequence keys = keySequence(a);
    if (keys.isEmpty()) continue;
    // The frame translates the key, so the command comes as an accelerator's.
    // This is the key's only taker; the menu items merely show it.
    auto* shortcut = new QShortcut(keys, bar(), nullptr, nullptr, Qt::WindowShortcut);
    const USHORT fs = a.fs, key = a.key;
    QObject::connect(shortcut, &QShortcut::activated, bar(), [frame, fs, key] { pressKey(frame, fs, key); });
    shortcuts_.push_back(shortcut);
  }
}

void MenuBarMirror::build(QMenu* into, const std::vector<MenuItem>& items, Path path) {
  for (size_t i = 0; i < items.size(); ++i) {
    Path here = path;
    here.push_back(i);
    const MenuItem& item = items[i];
    if (item.style & MIS_SEPARATOR) {
      into->addSeparator();
    } else if (item.style & MIS_SUBMENU) {
      QMenu* cascade = into->addMenu(mnemonicText(item.text));
      prepare(cascade);
      actions_.push_back({here, cascade->menuAction()});
      build(cascade, item.submenu, here);
    } else {
      actions_.push_back({here, addItem(into, item, here)});
    }
  }
}

void MenuBarMirror::prepare(QMenu* menu) {
  markMenuWidget(menu, hwnd());
  // The menu owns its style; a widget holds its style by a guarded pointer,
  // so the order in which the two go does not matter.
  auto* style = new HighlightDisabledItems;
  style->setParent(menu);
  menu->setStyle(style);
  QObject::connect(menu, &QMenu::hovered, menu, [this](QAction* action) { highlighted(action); });
}

QAction* MenuBarMirror::addItem(QMenu* into, const MenuItem& item, const Path&) {
  QAction* action = into->addAction(mnemonicText(item.text) + shownKey(item.id));
  action->setData(static_cast<uint>(item.id));
  USHORT id = item.id;
  QObject::connect(action, &QAction::triggered, action, [this, action, id] { chosen(action, id); });
  return action;
}

// The item shows its key after a tab, where Qt's menus draw an action's own
// shortcut. It is not given the key as its shortcut: the window's shortcut
// already takes that key, and two takers of one key make Qt treat it as
// ambiguous, so that every other press goes astray once the menu bar has
// had the focus.
QString MenuBarMirror::shownKey(USHORT id) const {
  const std::vector<ACCEL>* table = accelerators();
  if (!table) return {};
  auto entry = std::find_if(table->begin(), table->end(), [id](const ACCEL& a) { return a.cmd == id; });
  if (entry == table->end()) return {};
  QKeySequence keys = keySequence(*entry);
  return keys.isEmpty() ? QString() : u'\t' + keys.toString(QKeySequence::NativeText);
}

void MenuBarMirror::syncAttributes() {
  for (auto& [path, action] : actions_) {
    const MenuItem* item = itemAt(path);
    if (!item) continue;
    bool checked = (item->attr & MIA_CHECKED) != 0;
    // Only a marked item shows a mark; the others show no empty box either.
    action->setCheckable(checked);
    action->setChecked(checked);
    action->setEnabled((item->attr & MIA_DISABLED) == 0);
  }
}

void MenuBarMirror::opened(USHORT pullDown) {
  // The menu takes the input focus while it is used, as the system's does, so
  // a field being typed in hands its text over before a command acts on it.
  WinSetFocus(HWND_DESKTOP, hwnd());
  openMenu(hwnd(), pullDown);
}

void MenuBarMirror::highlighted(QAction* action) {
  // As the system's menu does, the owner hears of each item highlighted,
  // enabled or not, before F1 asks for the item's help.
  Window* menu = model();
  if (!menu || !action->data().isValid() || !WinIsWindowEnabled(menu->owner)) return;
  WinSendMsg(menu->owner, WM_MENUSELECT, MPFROM2SHORT(static_cast<USHORT>(action->data().toUInt()), FALSE),
             MPFROMHWND(hwnd()));
}

void MenuBarMirror::chosen(QAction* action, USHORT id) {
  chooseMenuItem(hwnd(), id);
  // Qt flips a marked item when it is chosen; the mark is the program's to set.
  syncAttributes();
  (void)action;
}

}  // namespace pm::qt
