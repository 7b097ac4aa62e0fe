// Static, push-button and entry-field controls, and the list of preregistered classes.
#include "pm/controls.h"

#include <algorithm>
#include <memory>

namespace pm {
namespace {

MRESULT static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT button_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT entryfield_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  switch (msg) {
    case EM_SETTEXTLIMIT:
      if (!w) return FALSE;
      // The low half is read as a signed 16-bit number, so 0xFFFF arrives as -1 and the clamp
      // makes it a limit of 0, which empties the field.
      w->textLimit = std::max<LONG>(0, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      // Text longer than the new limit is cut at once, counted in bytes: a limit of 3 turns
      // "abcde" into "abc". The text notice goes out only when something was cut, the attribute
      // notice for every new limit.
      if (w->text.size() > static_cast<size_t>(w->textLimit)) {
        w->text.resize(w->textLimit);
        notifyChanged(hwnd, Change::Text);
      }
      notifyChanged(hwnd, Change::Attributes);
      return TRUE;
    case EM_QUERYCHANGED: {
      auto* ef = w ? w->as<EntryFieldData>() : nullptr;
      if (!ef) return FALSE;
      // Asking also clears the flag, so a second query with no change in between answers FALSE.
      bool changed = ef->changed;
      ef->changed = false;
      return changed ? TRUE : FALSE;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void registerStaticClass() { registerControlClass(WC_STATIC, static_proc, nullptr); }
void registerButtonClass() { registerControlClass(WC_BUTTON, button_proc, nullptr); }
// Gives each entry field its own change flag, which EM_QUERYCHANGED reaches through the window's
// control data.
std::unique_ptr<ControlData> makeEntryField() { return std::make_unique<EntryFieldData>(); }

void registerEntryFieldClass() { registerControlClass(WC_ENTRYFIELD, entryfield_proc, makeEntryField); }

void registerBuiltinControls() {
  registerStaticClass();
  registerButtonClass();
  registerEntryFieldClass();
  registerListBoxClass();
  registerSideBySideClass();
  registerDialogClass();
  registerContainerClass();
  registerHelpClass();
  registerSpinButtonClass();
  registerFrameClass();
  registerMenuClass();
}

}  // namespace pm
