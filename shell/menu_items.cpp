/*
 * Sets and reads menu item attributes by messages to hwndMenu; a mask confines each change to one
 * attribute, so checking an item leaves its disabled state alone.
 */
#include "shell/menu_items.h"

#include "shell/mainwindow_state.h"

namespace {

void set_item_attr(const MainWindow& w, USHORT id, USHORT mask, USHORT value) {
  // TRUE makes the menu search its submenus for the id too.
  WinSendMsg(w.hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, value));
}

}  // namespace

void mark_item(const MainWindow& w, USHORT id, ULONG flag) {
  set_item_attr(w, id, MIA_CHECKED, flag ? MIA_CHECKED : 0);
}

void disable_item(const MainWindow& w, USHORT id, BOOL disable) {
  set_item_attr(w, id, MIA_DISABLED, disable ? MIA_DISABLED : 0);
}

bool item_disabled(const MainWindow& w, USHORT id) {
  return WinSendMsg(w.hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)) != 0;
}
