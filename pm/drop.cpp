/*
 * Sends the dropped names as one WM_DROPFILES to the window that answers for the target, and
 * returns that window's verdict.
 */
#include "pm/drop.h"

#include "pm/model.h"

namespace pm {
namespace {

HWND topLevelWindow(HWND hwnd) {
  Window* w = window(hwnd);
  while (w && window(w->parent)) w = window(w->parent);
  return w ? w->hwnd : 0;
}

}  // namespace

BOOL dropFiles(HWND on, const std::vector<std::string>& names) {
  Window* target = window(on);
  if (!target || names.empty() || !target->enabled || !WinIsWindowEnabled(topLevelWindow(on))) return FALSE;
  HWND receiver = target->owner ? target->owner : target->parent;
  // A frame without a client leaves no receiver, so the drop answers FALSE.
  if (target->cls == WC_FRAME) {
    receiver = WinWindowFromID(on, FID_CLIENT);
    on = receiver;
  }
  if (!window(receiver)) return FALSE;
  // The pointers borrow from names and serve only this synchronous send; a receiver must copy what
  // it keeps.
  std::vector<PCSZ> files;
  for (const std::string& name : names) files.push_back(name.c_str());
  DROPFILES drop{static_cast<ULONG>(files.size()), files.data()};
  return WinSendMsg(receiver, WM_DROPFILES, MPFROMHWND(on), MPFROMP(&drop)) ? TRUE : FALSE;
}

}  // namespace pm
