// The frame's menu as a menu bar: pull-downs and cascades built from the menu
// window's items, "~" mnemonics as "&", check marks and disabled items kept in
// step at once. Opening a pull-down and choosing an item go through the
// layer's menu, which tells the owner (WM_INITMENU, WM_MENUSELECT, WM_COMMAND).
// Every item can be highlighted, disabled or not: the owner hears of it
// (WM_MENUSELECT) and F1 asks for the item's help. The keys of the owner's
// accelerator table work anywhere in its window and show beside their items.
#pragma once

#include "pm/menu.h"
#include "pm/qt/mirror.h"

#include <QMenuBar>

#include <utility>
#include <vector>

class QAction;
class QMenu;
class QShortcut;

namespace pm::qt {

class MenuBarMirror : public Mirror {
 public:
  explicit MenuBarMirror(HWND hwnd);
  QMenuBar* bar() const { return static_cast<QMenuBar*>(widget()); }

 protected:
  void syncContent() override;
  void syncAttributes() override;
  void syncGeometry() override {}
  void syncVisibility() override {}
  void syncFocus() override {}

 private:
  using Path = std::vector<size_t>;  // indexes from the menu bar down to an item
  void build(QMenu* into, const std::vector<MenuItem>& items, Path path);
  // Marks a pull-down or cascade as this menu's and lets its items, enabled
  // or not, be highlighted.
  void prepare(QMenu* menu);
  QAction* addItem(QMenu* into, const MenuItem& item, const Path& path);
  // The key of the owner's accelerator for a command, as a menu item shows it
  // (a tab, then the key's name); empty when no key gives the command.
  QString shownKey(USHORT id) const;
  const MenuItem* itemAt(const Path& path) const;
  void opened(USHORT pullDown);
  void highlighted(QAction* action);
  void chosen(QAction* action, USHORT id);
  // The owner's accelerators as shortcuts of its window, one for each key.
  void makeShortcuts();
  const std::vector<ACCEL>* accelerators() const;

  std::vector<std::pair<Path, QAction*>> actions_;
  std::vector<QShortcut*> shortcuts_;
};

}  // namespace pm::qt
