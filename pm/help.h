// The help manager: a help instance reads a help library and the program's
// help tables, is associated with the program's main window, answers the help
// messages and gives WM_HELP its default processing. Panels are put on screen
// by the driver.
#pragma once

#include "pm/helplibrary.h"
#include "pm/model.h"

#include <cstdint>
#include <string>
#include <vector>

// Messages to a help instance.
constexpr ULONG HM_DISPLAY_HELP = 0x0222;
constexpr ULONG HM_EXT_HELP = 0x0223;
constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;
constexpr ULONG HM_HELP_INDEX = 0x022A;

// Second parameter of HM_DISPLAY_HELP: the first is a panel resource number.
constexpr ULONG HM_RESOURCEID = 0;
constexpr ULONG HM_PANELNAME = 1;

// Return codes of help-instance creation (HELPINIT.ulReturnCode) and of the
// help messages.
constexpr ULONG HMERR_LOAD_DLL = 0x1011;  // the help library was not found or is not a panel file
constexpr ULONG HMERR_NO_HELPTABLE = 0x1012;
constexpr ULONG HMERR_PANEL_NOT_FOUND = 0x1013;
constexpr ULONG HMERR_NOT_SUPPORTED = 0x1014;
constexpr ULONG HMERR_NO_LIBRARY = 0x1015;

struct HELPTABLE;
using PHELPTABLE = HELPTABLE*;

struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PCSZ pszTutorialName;
  PHELPTABLE phtHelpTable;  // a resource id (PHELPTABLE_FROM_RESOURCE)
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PCSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PCSZ pszHelpLibraryName;
};
using PHELPINIT = HELPINIT*;

constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
constexpr ULONG CMIC_SHOW_PANEL_ID = 1;

// A help table named by its resource id in the module rather than built in memory.
inline PHELPTABLE PHELPTABLE_FROM_RESOURCE(USHORT id) {
  return reinterpret_cast<PHELPTABLE>(static_cast<std::uintptr_t>(0xFFFF0000u | id));
}

// Creates a help instance that reads the help library named in HELPINIT (see
// findHelpLibrary) and uses the help table named there. ulReturnCode tells
// whether the library was found and read (HMERR_LOAD_DLL when not) and the
// help table exists (HMERR_NO_HELPTABLE when not). Null only for missing
// parameters.
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Associates the instance with an application window (and the windows under
// it); FALSE when the instance is invalid or has no help library. A null
// window ends every association of the instance.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance associated with the window or the nearest of its parents, or
// for a top window its owner's; 0 if none.
HWND WinQueryHelpInstance(HWND hwndApp);

namespace pm {

// The default processing of WM_HELP: the help tables give the panel of the
// item (low 16 bits of mp1) of the nearest window, hwnd or one of its parents,
// that has an entry in the help table; an item without an entry gets that
// window's extended help. While a modal dialog runs over that window (its
// owner is then disabled), the request belongs to the dialog, which has no
// help table, and nothing is shown.
MRESULT defaultHelpProcessing(HWND hwnd, MPARAM mp1, MPARAM mp2);

// A person asks for help on menu item id (the help key while the item is
// highlighted): the menu's owner gets WM_HELP with the item's id from the menu
// (CMDSRC_MENU). Also for a disabled item; FALSE when there is no such item or
// the owner takes no input (a modal dialog is up).
BOOL requestHelpOnMenuItem(HWND hwndMenu, USHORT id);
// A person asks for help on the control that has the focus: its owner gets
// WM_HELP with the control's id. FALSE when there is no such control or the
// owner takes no input.
BOOL requestHelpOnControl(HWND hwndControl);

// The state of a help instance window.
struct HelpInstanceData : ControlData {
  std::string title;        // of the help window
  std::string libraryName;  // as given in HELPINIT
  std::string libraryPath;  // where it was found and read; empty when it was not
  std::string loadError;    // why the library could not be used
  HelpLibrary library;
  USHORT helpTable = 0;  // resource id of the help table
  std::vector<HWND> associated;
  HWND activeWindow = 0;  // set by HM_SET_ACTIVE_WINDOW; 0: the associated window
};

}  // namespace pm
