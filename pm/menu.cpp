// The menu control.
#include "pm/menu.h"

#include "pm/resource.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pm {
namespace {

// Keeps a menu window's items as a tree copied from its template, and acts out a person opening a
// pull-down or choosing an item. The maker registered with the class supplies the MenuData that
// WM_CREATE fills and the MM_ messages read or change. Opening and choosing look items up by id in
// that same tree and tell the owner by sent messages; a choice ends in a posted WM_COMMAND. The
// tree is copied depth first, a null template text becoming an empty string.
MenuItem fromTemplate(const MenuItemTemplate& t) {
  MenuItem item;
  item.id = t.id;
  item.style = t.style;
  item.attr = t.attr;
  item.text = t.text ? t.text : "";
  for (const MenuItemTemplate& sub : t.submenu) item.submenu.push_back(fromTemplate(sub));
  return item;
}

// The items from the menu bar down to the one with this id; empty if none.
bool pathTo(std::vector<MenuItem>& items, USHORT id, std::vector<MenuItem*>& path) {
  for (MenuItem& item : items) {
    path.push_back(&item);
    if (item.id == id && !(item.style & MIS_SEPARATOR)) return true;
    if (pathTo(item.submenu, id, path)) return true;
    // Neither the item nor its submenu matched, so it leaves the path; after a failed search the
    // path is as the caller passed it.
    path.pop_back();
  }
  return false;
}

MenuData* menuOf(HWND hwndMenu) {
  Window* w = window(hwndMenu);
  return w ? w->as<MenuData>() : nullptr;
}

// A person can reach the menu only while it and its owner take input.
bool usable(HWND hwndMenu) {
  Window* w = window(hwndMenu);
  return w && w->enabled && (!w->owner || WinIsWindowEnabled(w->owner));
}

// Tests the whole path, so a disabled pull-down blocks the items under it though their own
// attributes are clear.
bool anyDisabled(const std::vector<MenuItem*>& path) {
  return std::any_of(path.begin(), path.end(), [](const MenuItem* i) { return (i->attr & MIA_DISABLED) != 0; });
}

// Returns the owner's answer, which chooseMenuItem takes as leave to post the command and openMenu
// ignores.
MRESULT select(HWND owner, HWND hwndMenu, USHORT id, bool postCommand) {
  return WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, postCommand ? TRUE : FALSE), MPFROMHWND(hwndMenu));
}

MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  MenuData* menu = w ? w->as<MenuData>() : nullptr;
  if (!menu) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      if (auto* t = static_cast<const MenuTemplate*>(PVOIDFROMMP(mp1)))
        for (const MenuItemTemplate& item : t->items) menu->items.push_back(fromTemplate(item));
      return 0;
    case MM_SETITEMATTR: {
      MenuItem* item = findMenuItem(menu->items, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
      if (!item) return FALSE;
      USHORT mask = SHORT1FROMMP(mp2);
      // Only bits in the mask change: attr 0x2000 with mask 0x4000 and value 0x4000 gives 0x6000,
      // and the check mark stays.
      USHORT attr = static_cast<USHORT>((item->attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
      if (attr != item->attr) {
        item->attr = attr;
        notifyChanged(hwnd, Change::Attributes);
      }
      return TRUE;
    }
    case MM_QUERYITEMATTR: {
      MenuItem* item = findMenuItem(menu->items, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
      return item ? static_cast<MRESULT>(item->attr & SHORT1FROMMP(mp2)) : 0;
    }
    case MM_QUERYITEMTEXT: {
      // mp1: item id and buffer size; mp2: the buffer. Answers the length copied.
      MenuItem* item = findMenuItem(menu->items, SHORT1FROMMP(mp1), true);
      char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      size_t size = SHORT2FROMMP(mp1);
      if (!item || !buffer || size == 0) return 0;
      // One byte is kept for the NUL: a 5-byte text in a 5-byte buffer is cut to 4 bytes, and 4 is
      // returned.
      size_t n = std::min(item->text.size(), size - 1);
      std::memcpy(buffer, item->text.data(), n);
      buffer[n] = '\0';
      return static_cast<MRESULT>(n);
    }
    case MM_ISITEMVALID: {
      std::vector<MenuItem*> path;
      if (!pathTo(menu->items, SHORT1FROMMP(mp1), path)) return FALSE;
      // A path longer than one means the item lies below the menu bar, which counts only when the
      // high half of mp1 asks for submenus.
      if (SHORT2FROMMP(mp1) == 0 && path.size() > 1) return FALSE;
      return anyDisabled(path) ? FALSE : TRUE;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeMenu() { return std::make_unique<MenuData>(); }

}  // namespace

MenuItem* findMenuItem(std::vector<MenuItem>& items, USHORT id, bool includeSubmenus) {
  for (MenuItem& item : items) {
    // Depth first, so with duplicate ids the earliest in that order wins; separators never match.
    if (item.id == id && !(item.style & MIS_SEPARATOR)) return &item;
    if (includeSubmenus)
      if (MenuItem* found = findMenuItem(item.submenu, id, true)) return found;
  }
  return nullptr;
}

void registerMenuClass() { registerControlClass(WC_MENU, menu_proc, makeMenu); }

BOOL openMenu(HWND hwndMenu, USHORT id) {
  MenuData* menu = menuOf(hwndMenu);
  if (!menu || !usable(hwndMenu)) return FALSE;
  MenuItem* item = findMenuItem(menu->items, id, false);
  if (!item) return FALSE;
  HWND owner = window(hwndMenu)->owner;
  WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
  select(owner, hwndMenu, id, false);
  return TRUE;
}

BOOL chooseMenuItem(HWND hwndMenu, USHORT id) {
  MenuData* menu = menuOf(hwndMenu);
  if (!menu || !usable(hwndMenu)) return FALSE;
  std::vector<MenuItem*> path;
  if (!pathTo(menu->items, id, path) || anyDisabled(path)) return FALSE;
  if (!(path.back()->style & MIS_TEXT) || (path.back()->style & MIS_SUBMENU)) return FALSE;
  HWND owner = window(hwndMenu)->owner;
  // An item directly on the bar has no pull-down to open first. The path points into the menu's
  // vectors, so after this call, which runs the owner's code, the item is checked again by id.
  if (path.size() > 1 && !openMenu(hwndMenu, path.front()->id)) return FALSE;
  // The selection may have changed the menu (the owner sets attributes on it).
  if (!usable(hwndMenu) || WinSendMsg(hwndMenu, MM_ISITEMVALID, MPFROM2SHORT(id, TRUE), 0) == FALSE) return FALSE;
  if (!select(owner, hwndMenu, id, true)) return FALSE;
  // Posted rather than sent, so the owner handles the command from the queue, after this function
  // has returned.
  return WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

}  // namespace pm
