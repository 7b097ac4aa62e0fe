// Help instances: windows of their own class that hold a help library and the
// number of their help table, know the windows they serve, and show panels
// and the index through the driver.
#include "pm/help.h"

#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/helplibrary.h"
#include "pm/resource.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace pm {
namespace {

inline constexpr PCSZ WC_HELPINSTANCE = "#helpinstance";

struct HelpInstanceData : ControlData {
  HelpLibrary library;
  std::string windowTitle;
  ULONG helpTable = 0;
  std::vector<HWND> associated;
  HWND activeWindow = 0;  // 0: the associated window
};

std::string& lastError() {
  static std::string text;
  return text;
}

HelpInstanceData* instanceData(HWND hwnd) {
  Window* w = window(hwnd);
  return (w && w->cls == WC_HELPINSTANCE) ? w->as<HelpInstanceData>() : nullptr;
}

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
  for (Window* w = window(hwnd); w; w = window(w->parent))
    if ((*entry = tableEntry(helpTable, w->id))) return w->hwnd;
  return 0;
}

MRESULT displayPanel(HWND instance, HelpInstanceData& d, ULONG panelNumber) {
  const HelpPanel* panel = panelNumber <= 0xFFFF ? d.library.panel(static_cast<USHORT>(panelNumber)) : nullptr;
  if (!panel) {
    std::string text =
        "The help library " + d.library.path() + " has no panel " + std::to_string(panelNumber) + ".";
    HWND owner = d.associated.empty() ? 0 : d.associated.front();
    WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Help", 0, MB_OK | MB_ERROR);
    return HMERR_PANEL_NOT_FOUND;
  }
  driver().showHelpPanel(instance, d.windowTitle.c_str(), panel->id, panel->title.c_str(), panel->text.c_str());
  return 0;
}

MRESULT extendedHelp(HWND instance, HelpInstanceData& d) {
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
      driver().showHelpIndex(hwnd, d->windowTitle.c_str(), d->library.index());
      return 0;
    case HM_SET_ACTIVE_WINDOW:
      d->activeWindow = window(HWNDFROMMP(mp1)) ? HWNDFROMMP(mp1) : 0;
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeHelpInstance() { return std::make_unique<HelpInstanceData>(); }

}  // namespace

void registerHelpInstanceClass() { registerControlClass(WC_HELPINSTANCE, help_instance_proc, makeHelpInstance); }

MRESULT defaultHelpProcessing(HWND hwnd, MPARAM mp1, MPARAM) {
  HWND instance = WinQueryHelpInstance(hwnd);
  HelpInstanceData* d = instanceData(instance);
  if (!d) return 0;
  const HelpTableEntry* entry = nullptr;
  HWND tableWindow = windowWithTableEntry(d->helpTable, hwnd, &entry);
  if (!tableWindow || !WinIsWindowEnabled(tableWindow)) return 0;
  USHORT panel = subTablePanel(entry->idSubTable, SHORT1FROMMP(mp1)).value_or(entry->idExtPanel);
  displayPanel(instance, *d, panel);
  return 0;
}

const std::string& lastHelpInstanceError() { return lastError(); }

}  // namespace pm

using namespace pm;

HWND WinCreateHelpInstance(HAB, HELPINIT* pHelpInit) {
  if (!pHelpInit) return 0;
  USHORT table = static_cast<USHORT>(pHelpInit->phtHelpTable & 0xFFFF);
  if (!program_resources().helpTables.count(table)) {
    pHelpInit->ulReturnCode = HMERR_NO_HELPTABLE;
    lastError() = "The program has no help table " + std::to_string(table) + ".";
    return 0;
  }
  std::string name = pHelpInit->pszHelpLibraryName ? pHelpInit->pszHelpLibraryName : "";
  std::string path = findHelpLibrary(name);
  if (path.empty()) {
    pHelpInit->ulReturnCode = HMERR_OPEN_LIB_FILE;
    lastError() = "The help library " + name + " was not found.";
    return 0;
  }
  auto data = std::make_unique<HelpInstanceData>();
  std::string error;
  if (!data->library.load(path, error)) {
    pHelpInit->ulReturnCode = HMERR_OPEN_LIB_FILE;
    lastError() = error;
    return 0;
  }
  data->windowTitle = pHelpInit->pszHelpWindowTitle ? pHelpInit->pszHelpWindowTitle : "";
  data->helpTable = table;

  HWND instance = WinCreateWindow(HWND_OBJECT, WC_HELPINSTANCE, data->windowTitle.c_str(), 0, 0, 0, 0, 0, 0,
                                  HWND_TOP, 0, nullptr, nullptr);
  Window* w = window(instance);
  if (!w) {
    pHelpInit->ulReturnCode = HMERR_OPEN_LIB_FILE;
    lastError() = "The help instance could not be created.";
    return 0;
  }
  w->data = std::move(data);
  pHelpInit->ulReturnCode = 0;
  lastError().clear();
  return instance;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (!instanceData(hwndHelpInstance)) return FALSE;
  return WinDestroyWindow(hwndHelpInstance);
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  HelpInstanceData* d = instanceData(hwndHelpInstance);
  if (!d || !window(hwndApp)) return FALSE;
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
