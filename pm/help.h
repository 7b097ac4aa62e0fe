// The help manager: a help instance reads a help library and the program's
// help tables, is associated with the program's main window, answers the help
// messages and gives WM_HELP its default processing. Panels are put on screen
// by the driver.
#pragma once

#include "pm/pm.h"

#include <string>

// Messages to a help instance.
constexpr ULONG HM_DISPLAY_HELP = 0x0222;
constexpr ULONG HM_EXT_HELP = 0x0223;
constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;
constexpr ULONG HM_HELP_INDEX = 0x022A;

// Second parameter of HM_DISPLAY_HELP: the first is a panel resource number.
constexpr ULONG HM_RESOURCEID = 0;
constexpr ULONG HM_PANELNAME = 1;

// Return codes of help-instance creation and of the help messages.
constexpr ULONG HMERR_NO_HELPTABLE = 0x1001;
constexpr ULONG HMERR_OPEN_LIB_FILE = 0x1002;
constexpr ULONG HMERR_PANEL_NOT_FOUND = 0x1003;
constexpr ULONG HMERR_NOT_SUPPORTED = 0x1004;

// Identifier of the standard file dialog's help button.
constexpr USHORT DID_HELP_PB = 267;

// A help table named by resource number: the number in the low 16 bits, 0xFFFF
// in the high 16 bits.
using PHELPTABLE = ULONG;
constexpr PHELPTABLE HELPTABLE_RESOURCE(USHORT id) { return 0xFFFF0000u | id; }

struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
};

// Reads the help library and the help table; 0, with pHelpInit->ulReturnCode
// set, when either is missing.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* pHelpInit);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// FALSE when hwndHelpInstance is not a help instance or hwndApp not a window.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance associated with hwndApp or the nearest of its parents and owners; 0 if none.
HWND WinQueryHelpInstance(HWND hwndApp);

namespace pm {

// The default processing of WM_HELP: the help tables give the panel of the
// item (low 16 bits of mp1) of the nearest window, hwnd or one of its parents,
// that has an entry in the help table; an item without an entry gets that
// window's extended help. While a modal dialog runs over that window (its
// owner is then disabled), the request belongs to the dialog, which has no
// help table, and nothing is shown.
MRESULT defaultHelpProcessing(HWND hwnd, MPARAM mp1, MPARAM mp2);

// Why the most recent WinCreateHelpInstance failed, for a message to the user.
const std::string& lastHelpInstanceError();

}  // namespace pm
