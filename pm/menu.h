// The menu control: a tree of items built from a menu template, their
// attributes (check mark, disabled) and texts, and the one way a person uses it.
#pragma once

#include "pm/model.h"

#include <string>
#include <vector>

namespace pm {

struct MenuItem {
  USHORT id = MIT_NONE;
  USHORT style = 0;  // MIS_*
  USHORT attr = 0;   // MIA_*
  std::string text;  // "~" marks the mnemonic; empty for a separator
  std::vector<MenuItem> submenu;
};

// The state of a WC_MENU window: the menu bar's items, each with its pull-down.
struct MenuData : ControlData {
  std::vector<MenuItem> items;
};

// The item with this id, searched in the pull-downs and cascades too when
// includeSubmenus; null when there is none.
MenuItem* findMenuItem(std::vector<MenuItem>& items, USHORT id, bool includeSubmenus);

// Opens the pull-down of menu-bar item id without choosing anything, as a
// person pointing at it: WM_INITMENU and WM_MENUSELECT to the menu's owner.
// FALSE when the menu cannot be used (no such item, menu or owner disabled).
BOOL openMenu(HWND hwndMenu, USHORT id);

// Chooses item id as a person would: opens its pull-down, selects the item
// (WM_MENUSELECT) and, when the owner agrees, posts WM_COMMAND (CMDSRC_MENU).
// A disabled item, an item under a disabled pull-down, a separator, a
// pull-down itself, or a menu whose owner is disabled (a modal dialog is up)
// cannot be chosen: FALSE, and no message is sent.
BOOL chooseMenuItem(HWND hwndMenu, USHORT id);

// A key pressed while frame hwndFrame is active, as a person presses it: when
// the frame's accelerator table holds it, WM_COMMAND with its command
// (CMDSRC_ACCELERATOR) is posted to the frame. Not while the frame takes no
// input (a modal dialog is up), nor for a command whose menu item is disabled
// or lies under a disabled pull-down: FALSE, nothing posted.
BOOL pressKey(HWND hwndFrame, USHORT fs, USHORT key);

}  // namespace pm
