// Resource templates of the program's own module (module 0): dialogs, menus and help tables.
// The program defines program_resources(); the layer looks templates up there.
#pragma once

#include "pm/pm.h"

#include <map>
#include <vector>

namespace pm {

// One control of a dialog template; positions in dialog units from the
// dialog's lower-left corner.
struct DlgItemTemplate {
  PCSZ cls;
  PCSZ text;
  ULONG id;
  SHORT x, y, cx, cy;
  ULONG style;
};

struct DlgTemplate {
  ULONG id;
  PCSZ title;
  SHORT x, y, cx, cy;
  ULONG style;       // WS_* and FS_* of the dialog frame
  ULONG frameFlags;  // FCF_* of the frame (title bar, system menu, ...)
  std::vector<DlgItemTemplate> items;
};

struct MenuItemTemplate {
  PCSZ text;  // "~" marks the mnemonic; null for a separator
  USHORT id;
  USHORT style;  // MIS_*
  USHORT attr;   // MIA_* at creation
  std::vector<MenuItemTemplate> submenu;
};

struct MenuTemplate {
  ULONG id;
  std::vector<MenuItemTemplate> items;
};

// Help table: for each window id, the help subtable of its items and the
// panel of its extended help.
struct HelpTableEntry {
  USHORT idAppWindow;
  USHORT idSubTable;
  USHORT idExtPanel;
};

// Help subtable: for each control or menu item id, its help panel.
struct HelpSubTableEntry {
  USHORT idItem;
  USHORT idPanel;
};

struct ResourceTable {
  std::map<ULONG, DlgTemplate> dialogs;
  std::map<ULONG, MenuTemplate> menus;
  std::map<ULONG, std::vector<HelpTableEntry>> helpTables;
  std::map<ULONG, std::vector<HelpSubTableEntry>> helpSubTables;
  std::map<ULONG, std::vector<ACCEL>> accelTables;  // loaded by frames made with FCF_ACCELTABLE
  std::map<ULONG, const char* const*> icons;  // pointer resources, as XPM images
};

}  // namespace pm

// Defined by the program (resources/).
const pm::ResourceTable& program_resources();
