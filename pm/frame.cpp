// Standard frame windows: the frame, its menu and its client. There are no
// decorations in the model, so the client always covers the whole frame.
#include "pm/controls.h"
#include "pm/menu.h"
#include "pm/resource.h"

#include <algorithm>
#include <memory>

namespace pm {
namespace {

HWND clientOf(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

// What the frame passes to its client: commands, notifications, menu and help
// traffic, activation, and the program's own messages.
bool forwardedToClient(ULONG msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_ACTIVATE:
      return true;
    default:
      return msg >= WM_USER;
  }
}

MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_SIZE:
      if (HWND client = clientOf(hwnd))
        WinSetWindowPos(client, HWND_TOP, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_SIZE | SWP_MOVE);
      return 0;
    case WM_CLOSE:
      if (HWND client = clientOf(hwnd)) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      if (HWND client = clientOf(hwnd); client && forwardedToClient(msg)) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeFrame() { return std::make_unique<FrameData>(); }

}  // namespace

void registerFrameClass() { registerControlClass(WC_FRAME, frame_proc, makeFrame); }

namespace {

constexpr USHORT kShiftKeys = AF_SHIFT | AF_CONTROL | AF_ALT;

// ASCII letters in upper case; other characters stay.
USHORT upper(USHORT c) { return c >= 'a' && c <= 'z' ? static_cast<USHORT>(c - 'a' + 'A') : c; }

bool sameKey(const ACCEL& entry, USHORT fs, USHORT key) {
  if ((entry.fs & kShiftKeys) != (fs & kShiftKeys)) return false;
  if ((entry.fs & AF_VIRTUALKEY) && (fs & AF_VIRTUALKEY)) return entry.key == key;
  if ((entry.fs & AF_CHAR) && (fs & AF_CHAR)) return upper(entry.key) == upper(key);
  return false;
}

}  // namespace

BOOL pressKey(HWND hwndFrame, USHORT fs, USHORT key) {
  Window* frame = window(hwndFrame);
  FrameData* data = frame ? frame->as<FrameData>() : nullptr;
  if (!data || !frame->enabled || !frame->visible) return FALSE;
  auto entry = std::find_if(data->accelerators.begin(), data->accelerators.end(),
                            [&](const ACCEL& a) { return sameKey(a, fs, key); });
  if (entry == data->accelerators.end()) return FALSE;
  // A command that the menu carries is as available as its item.
  if (HWND menu = WinWindowFromID(hwndFrame, FID_MENU)) {
    MenuData* items = window(menu)->as<MenuData>();
    if (items && findMenuItem(items->items, entry->cmd, true) &&
        !WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(entry->cmd, TRUE), 0))
      return FALSE;
  }
  return WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(entry->cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

}  // namespace pm

using namespace pm;

HWND WinLoadMenu(HWND hwndFrame, HMODULE, ULONG idMenu) {
  const auto& menus = program_resources().menus;
  auto it = menus.find(idMenu);
  if (it == menus.end()) return 0;
  return WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_MENU,
                         const_cast<MenuTemplate*>(&it->second), nullptr);
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flStyleClient, HMODULE hmod, ULONG idResources, HWND* phwndClient) {
  ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle, 0, 0, 0, 0, 0, HWND_TOP, idResources,
                               nullptr, nullptr);
  if (!frame) return 0;
  if (FrameData* data = window(frame)->as<FrameData>()) {
    data->createFlags = flags;
    data->icon = (flags & FCF_ICON) ? idResources : 0;
  }
  // The keys first: the menu shows them beside its items.
  if (flags & FCF_ACCELTABLE) {
    const auto& tables = program_resources().accelTables;
    if (auto it = tables.find(idResources); it != tables.end())
      window(frame)->as<FrameData>()->accelerators = it->second;
  }
  if (flags & FCF_MENU) WinLoadMenu(frame, hmod, idResources);
  HWND client = 0;
  // The client shows whenever its frame does.
  if (pszClientClass && *pszClientClass)
    client = WinCreateWindow(frame, pszClientClass, nullptr, flStyleClient | WS_VISIBLE, 0, 0, 0, 0, frame,
                             HWND_TOP, FID_CLIENT, nullptr, nullptr);
  if (phwndClient) *phwndClient = client;
  return frame;
}
