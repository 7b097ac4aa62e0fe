#include "pm/qt/menubar.h"

#include "pm/qt/helpkey.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>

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
  syncAttributes();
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
  QAction* action = into->addAction(mnemonicText(item.text));
  action->setData(static_cast<uint>(item.id));
  USHORT id = item.id;
  QObject::connect(action, &QAction::triggered, action, [this, action, id] { chosen(action, id); });
  return action;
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
