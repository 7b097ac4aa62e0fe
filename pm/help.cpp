// Help instances: windows of their own class that hold a help library and the
// number of their help table, know the windows they serve, and show panels
// and the index through the driver.
#include "pm/help.h"

#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/helplibrary.h"
#include "pm/menu.h"
#include "pm/resource.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace pm {
namespace {

inline constexpr PCSZ WC_HELPINSTANCE = "#help";

// Null for a handle that names no window or a window of another class, so callers can use the
// result as their validity check.
HelpInstanceData* instanceData(HWND hwnd) {
  Window* w = window(hwnd);
  return (w && w->cls == WC_HELPINSTANCE) ? w->as<HelpInstanceData>() : nullptr;
}

// Scans the windows for an instance that lists hwnd. WinAssociateHelpInstance keeps a window in
// one list at a time, so the first match is the only one.
HWND instanceAssociatedWith(HWND hwnd) {
  for (HWND h : allWindows())
    if (HelpInstanceData* d = instanceData(h))
      if (std::find(d->associated.begin(), d->associated.end(), hwnd) != d->associated.end()) return h;
  return 0;
}

const HelpTableEntry* tableEntry(ULONG helpTable, ULONG windowId) {
  const auto& tables = program_resources().helpTables;
  auto table = tables.find(helpTable);
  if (table == tables.end()) return nullptr;
  for (const HelpTableEntry& e : table->second)
    if (e.idAppWindow == windowId) return &e;
  return nullptr;
}

// An empty result means there is no entry, which differs from panel 0, a valid number. The caller
// can therefore fall back without hiding a real panel 0.
std::optional<USHORT> subTablePanel(USHORT subTable, USHORT item) {
  const auto& subTables = program_resources().helpSubTables;
  auto it = subTables.find(subTable);
  if (it == subTables.end()) return std::nullopt;
  for (const HelpSubTableEntry& e : it->second)
    if (e.idItem == item) return e.idPanel;
  return std::nullopt;
}

// The nearest window, from hwnd up through its parents, with a help-table entry.
HWND windowWithTableEntry(ULONG helpTable, HWND hwnd, const HelpTableEntry** entry) {
  // Climbs through parents only, never owners, unlike WinQueryHelpInstance. The assignment in the
  // condition leaves *entry null when the climb finds nothing.
  for (Window* w = window(hwnd); w; w = window(w->parent))
    if ((*entry = tableEntry(helpTable, w->id))) return w->hwnd;
  return 0;
}

MRESULT displayPanel(HWND instance, HelpInstanceData& d, ULONG panelNumber) {
  if (d.libraryPath.empty()) return HMERR_NO_LIBRARY;
  // The range is checked before narrowing: 65537 would otherwise turn into panel 1 and show the
  // wrong text.
  const HelpPanel* panel = panelNumber <= 0xFFFF ? d.library.panel(static_cast<USHORT>(panelNumber)) : nullptr;
  if (!panel) {
    std::string text =
        "The help library " + d.library.path() + " has no panel " + std::to_string(panelNumber) + ".";
    // The first associated window owns the message box; with no association the owner is 0.
    HWND owner = d.associated.empty() ? 0 : d.associated.front();
    WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Help", 0, MB_OK | MB_ERROR);
    return HMERR_PANEL_NOT_FOUND;
  }
  driver().showHelpPanel(instance, d.title.c_str(), panel->id, panel->title.c_str(), panel->text.c_str());
  return 0;
}

MRESULT extendedHelp(HWND instance, HelpInstanceData& d) {
  // A window set by HM_SET_ACTIVE_WINDOW comes first, then the earliest association still listed.
  // With neither, the lookup starts from 0 and ends in HMERR_NO_HELPTABLE.
  HWND active = d.activeWindow ? d.activeWindow : (d.associated.empty() ? 0 : d.associated.front());
  const HelpTableEntry* entry = nullptr;
  if (!windowWithTableEntry(d.helpTable, active, &entry)) return HMERR_NO_HELPTABLE;
  return displayPanel(instance, d, entry->idExtPanel);
}

MRESULT help_instance_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HelpInstanceData* d = instanceData(hwnd);
  if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case HM_DISPLAY_HELP:
      if (LONGFROMMP(mp2) != HM_RESOURCEID) return HMERR_NOT_SUPPORTED;
      return displayPanel(hwnd, *d, LONGFROMMP(mp1));
    case HM_EXT_HELP:
      return extendedHelp(hwnd, *d);
    case HM_HELP_INDEX:
      if (d->libraryPath.empty()) return HMERR_NO_LIBRARY;
      driver().showHelpIndex(hwnd, d->title.c_str(), d->library.index());
      return 0;
    case HM_SET_ACTIVE_WINDOW:
      // A handle that names no window is stored as 0, which puts extended help back on the first
      // associated window.
      d->activeWindow = window(HWNDFROMMP(mp1)) ? HWNDFROMMP(mp1) : 0;
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeHelpInstance() { return std::make_unique<HelpInstanceData>(); }

}  // namespace

// Must run before WinCreateHelpInstance, which creates a window of this class.
void registerHelpClass() { registerControlClass(WC_HELPINSTANCE, help_instance_proc, makeHelpInstance); }

MRESULT defaultHelpProcessing(HWND hwnd, MPARAM mp1, MPARAM) {
  HWND instance = WinQueryHelpInstance(hwnd);
  HelpInstanceData* d = instanceData(instance);
  if (!d) return 0;
  const HelpTableEntry* entry = nullptr;
  HWND tableWindow = windowWithTableEntry(d->helpTable, hwnd, &entry);
  // The window tested is the one that has the table entry, which may be a parent of hwnd.
  if (!tableWindow || !WinIsWindowEnabled(tableWindow)) return 0;
  // A missing subtable and a missing item both give the window's extended panel. If the item has
  // no entry and idExtPanel is 20, panel 20 is shown.
  USHORT panel = subTablePanel(entry->idSubTable, SHORT1FROMMP(mp1)).value_or(entry->idExtPanel);
  // The result is dropped: a missing panel has already been reported in a message box, and WM_HELP
  // is answered with 0 either way.
  displayPanel(instance, *d, panel);
  return 0;
}

BOOL requestHelpOnMenuItem(HWND hwndMenu, USHORT id) {
  Window* menu = window(hwndMenu);
  MenuData* items = menu ? menu->as<MenuData>() : nullptr;
  if (!items || !findMenuItem(items->items, id, true) || !WinIsWindowEnabled(menu->owner)) return FALSE;
  // Sent, not posted, so the owner has dealt with the request by the time TRUE is returned.
  WinSendMsg(menu->owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  return TRUE;
}

BOOL requestHelpOnControl(HWND hwndControl) {
  Window* control = window(hwndControl);
  if (!control || !WinIsWindowEnabled(control->owner)) return FALSE;
  WinSendMsg(control->owner, WM_HELP, MPFROMSHORT(static_cast<USHORT>(control->id)),
             MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  return TRUE;
}

}  // namespace pm

using namespace pm;

HWND WinCreateHelpInstance(HAB, PHELPINIT phinit) {
  if (!phinit) return 0;
  HWND instance = WinCreateWindow(HWND_OBJECT, WC_HELPINSTANCE, phinit->pszHelpWindowTitle, 0, 0, 0, 0, 0, 0,
                                  HWND_TOP, 0, nullptr, nullptr);
  HelpInstanceData* d = instanceData(instance);
  if (!d) return 0;
  d->title = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "";
  d->libraryName = phinit->pszHelpLibraryName ? phinit->pszHelpLibraryName : "";
  auto table = reinterpret_cast<std::uintptr_t>(phinit->phtHelpTable);
  // Undoes PHELPTABLE_FROM_RESOURCE: id 5 travels as 0xFFFF0005 and the cast keeps the low 16
  // bits, 5. A pointer of any other form is not followed and leaves helpTable at 0.
  if ((table & 0xFFFF0000u) == 0xFFFF0000u && (table >> 32) == 0) d->helpTable = static_cast<USHORT>(table);

  std::string path = findHelpLibrary(d->libraryName, d->loadError);
  // libraryPath is set only after a successful load, so an empty path serves as the "no library"
  // test in the message handlers and in WinAssociateHelpInstance.
  if (!path.empty() && d->library.load(path, d->loadError)) d->libraryPath = path;
  // The instance is returned even when a code is set here, so callers must look at ulReturnCode as
  // well as the handle. A library failure hides a missing help table, because it is tested first.
  if (d->libraryPath.empty())
    phinit->ulReturnCode = HMERR_LOAD_DLL;
  else if (!program_resources().helpTables.count(d->helpTable))
    phinit->ulReturnCode = HMERR_NO_HELPTABLE;
  else
    phinit->ulReturnCode = 0;
  return instance;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  // Keeps this call from destroying a window that is not a help instance.
  if (!instanceData(hwndHelpInstance)) return FALSE;
  return WinDestroyWindow(hwndHelpInstance);
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  HelpInstanceData* d = instanceData(hwndHelpInstance);
  if (!d || d->libraryPath.empty()) return FALSE;
  if (!hwndApp) {
    d->associated.clear();
    return TRUE;
  }
  if (!window(hwndApp)) return FALSE;
  // Takes the window out of its earlier list, which may be this same instance's, so that it is
  // never listed twice. Associating it again therefore moves it to the end, and another window may
  // become the first, which owns the error box and is the default for extended help.
  if (HWND previous = instanceAssociatedWith(hwndApp)) {
    auto& list = instanceData(previous)->associated;
    list.erase(std::remove(list.begin(), list.end(), hwndApp), list.end());
  }
  d->associated.push_back(hwndApp);
  return TRUE;
}

HWND WinQueryHelpInstance(HWND hwndApp) {
  // Up through the parents, and from a top window to its owner.
  for (Window* w = window(hwndApp); w; w = window(w->parent) ? window(w->parent) : window(w->owner))
    if (HWND instance = instanceAssociatedWith(w->hwnd)) return instance;
  return 0;
}
