// Help instances: creation from HELPINIT, association with an application
// window, and the lookup of the help library file.
#pragma once

#include "pm/model.h"

#include <cstdint>
#include <string>
#include <vector>

struct HELPTABLE;
using PHELPTABLE = HELPTABLE*;

struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PCSZ pszTutorialName;
  PHELPTABLE phtHelpTable;  // in memory, or a resource id (PHELPTABLE_FROM_RESOURCE)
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
// The help library named in HELPINIT could not be found.
constexpr ULONG HMERR_LOAD_DLL = 0x1011;

// A help table named by its resource id in the module rather than built in memory.
inline PHELPTABLE PHELPTABLE_FROM_RESOURCE(USHORT id) {
  return reinterpret_cast<PHELPTABLE>(static_cast<std::uintptr_t>(0xFFFF0000u | id));
}

// Creates a help instance; ulReturnCode tells whether its library was found
// (HMERR_LOAD_DLL when not). Null only for missing parameters.
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
// Associates the instance with an application window (and the windows under
// it); FALSE when the instance is invalid or has no help library.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// The instance associated with the window or the nearest window above it; 0 if none.
HWND WinQueryHelpInstance(HWND hwndApp);

namespace pm {

// The state of a help instance window.
struct HelpInstanceData : ControlData {
  std::string title;
  std::string libraryName;  // as given in HELPINIT
  std::string libraryPath;  // where it was found; empty when it was not
  USHORT helpTable = 0;     // resource id of the help table, 0 if given in memory
  std::vector<HWND> associated;
};

// The help library's path: $VELDRIFT_HELP when set; else the file beside the
// executable; else the one in the installed data folder. Empty if none exists.
std::string findHelpLibrary(const std::string& name);

}  // namespace pm
