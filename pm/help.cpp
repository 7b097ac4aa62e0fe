// Help instances and the help library lookup.
#include "pm/help.h"

#include "pm/controls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#ifndef VELDRIFT_DATADIR
#define VELDRIFT_DATADIR "/usr/local/share/veldrift"
#endif

namespace pm {
namespace {

inline constexpr PCSZ WC_HELPINSTANCE = "#help";

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

HelpInstanceData* helpOf(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? w->as<HelpInstanceData>() : nullptr;
}

MRESULT help_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

std::unique_ptr<ControlData> makeHelpInstance() { return std::make_unique<HelpInstanceData>(); }

}  // namespace

void registerHelpClass() { registerControlClass(WC_HELPINSTANCE, help_proc, makeHelpInstance); }

std::string findHelpLibrary(const std::string& name) {
  if (const char* named = std::getenv("VELDRIFT_HELP"); named && *named) return isFile(named) ? named : "";
  if (name.empty()) return "";
  for (const std::filesystem::path& folder : {executableFolder(), std::filesystem::path(VELDRIFT_DATADIR)}) {
    if (folder.empty()) continue;
    if (isFile(folder / name)) return (folder / name).string();
  }
  return "";
}

}  // namespace pm

using namespace pm;

HWND WinCreateHelpInstance(HAB, PHELPINIT phinit) {
  if (!phinit) return 0;
  HWND hwnd = WinCreateWindow(HWND_OBJECT, WC_HELPINSTANCE, phinit->pszHelpWindowTitle, 0, 0, 0, 0, 0, 0,
                              HWND_TOP, 0, nullptr, nullptr);
  HelpInstanceData* help = helpOf(hwnd);
  if (!help) return 0;
  help->title = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "";
  help->libraryName = phinit->pszHelpLibraryName ? phinit->pszHelpLibraryName : "";
  auto table = reinterpret_cast<std::uintptr_t>(phinit->phtHelpTable);
  if ((table & 0xFFFF0000u) == 0xFFFF0000u && (table >> 32) == 0) help->helpTable = static_cast<USHORT>(table);
  help->libraryPath = findHelpLibrary(help->libraryName);
  phinit->ulReturnCode = help->libraryPath.empty() ? HMERR_LOAD_DLL : 0;
  return hwnd;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  HelpInstanceData* help = helpOf(hwndHelpInstance);
  if (!help || help->libraryPath.empty()) return FALSE;
  if (!hwndApp) {
    help->associated.clear();
    return TRUE;
  }
  if (!window(hwndApp)) return FALSE;
  if (std::find(help->associated.begin(), help->associated.end(), hwndApp) == help->associated.end())
    help->associated.push_back(hwndApp);
  return TRUE;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (!helpOf(hwndHelpInstance)) return FALSE;
  return WinDestroyWindow(hwndHelpInstance);
}

HWND WinQueryHelpInstance(HWND hwndApp) {
  for (HWND w = hwndApp; window(w); w = WinQueryWindow(w, QW_PARENT))
    for (HWND candidate : allWindows())
      if (HelpInstanceData* help = helpOf(candidate);
          help && std::find(help->associated.begin(), help->associated.end(), w) != help->associated.end())
        return candidate;
  return 0;
}
