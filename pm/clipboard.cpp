// The clipboard: one opener at a time; the text set while it is open goes to
// the driver (the desktop's clipboard) when it is closed.
#include "pm/controls.h"
#include "pm/driver.h"

#include <optional>
#include <string>

namespace pm {
namespace {

struct Clipboard {
  bool open = false;
  bool emptied = false;
  std::optional<std::string> text;  // set since opened, or read for the opener
};

// User-interface thread only, as every clipboard call.
Clipboard& clipboard() {
  static Clipboard c;
  return c;
}

}  // namespace

void closeClipboardForTests() { clipboard() = Clipboard{}; }

}  // namespace pm

using namespace pm;

BOOL WinOpenClipbrd(HAB) {
  Clipboard& c = clipboard();
  if (c.open) return FALSE;
  c = Clipboard{};
  c.open = true;
  return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
  Clipboard& c = clipboard();
  if (!c.open) return FALSE;
  c.emptied = true;
  c.text.reset();
  return TRUE;
}

BOOL WinSetClipbrdData(HAB, std::uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo) {
  Clipboard& c = clipboard();
  if (!c.open || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !ulData) return FALSE;
  c.text = std::string(reinterpret_cast<const char*>(ulData));
  c.emptied = true;
  return TRUE;
}

std::uintptr_t WinQueryClipbrdData(HAB, ULONG fmt) {
  Clipboard& c = clipboard();
  if (!c.open || fmt != CF_TEXT) return 0;
  if (!c.text && !c.emptied) c.text = driver().clipboardText();
  return c.text ? reinterpret_cast<std::uintptr_t>(c.text->c_str()) : 0;
}

BOOL WinCloseClipbrd(HAB) {
  Clipboard& c = clipboard();
  if (!c.open) return FALSE;
  if (c.emptied) driver().setClipboardText(c.text.value_or(std::string()));
  c = Clipboard{};
  return TRUE;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  driver().alarm(rgfType);
  return TRUE;
}
