// Which widget shows which window: by the window's class and where it lies.
#include "pm/controls.h"
#include "pm/qt/containerview.h"
#include "pm/qt/listbox.h"
#include "pm/qt/menubar.h"
#include "pm/qt/qtdriver.h"
#include "pm/qt/sidebyside.h"
#include "pm/qt/spinbox.h"
#include "pm/qt/widgets.h"

namespace pm::qt {

// Picks the widget for a window: first by whether it has a parent window, then by whether it sits
// in a frame, then by class. Null means the window gets no widget of its own.
std::unique_ptr<Mirror> makeMirror(Window& w, Mirror* parent) {
  const std::string& cls = w.cls;
  if (!window(w.parent)) {
    if (w.parent == HWND_OBJECT) return nullptr;
    if (cls == WC_DIALOG) {
      Mirror* owner = nullptr;
      // The owner may be a control deep inside a window, so the mirror of its top-level window is
      // used. With no driver or no such mirror, the dialog gets no parent widget.
      if (QtDriver* d = current()) owner = d->mirrorOf(topLevelOf(w.owner));
      return std::make_unique<DialogMirror>(w.hwnd, owner ? owner->widget() : nullptr);
    }
    if (cls == WC_FRAME) return std::make_unique<FrameMirror>(w.hwnd);
    return nullptr;  // object windows such as a help instance
  }
  // A child whose parent has no mirror has nowhere to be shown.
  if (!parent) return nullptr;

  if (auto* frame = dynamic_cast<FrameMirror*>(parent)) {
    // A frame shows its menu and its client; Qt draws the title bar and borders.
    if (w.id == FID_MENU && cls == WC_MENU) {
      auto menu = std::make_unique<MenuBarMirror>(w.hwnd);
      frame->adoptMenuBar(menu->bar());
      return menu;
    }
    // Other children of a frame are dropped here, before the class tests below.
    if (w.id != FID_CLIENT) return nullptr;
    auto client = std::make_unique<PaneMirror>(w.hwnd, true, frame->widget());
    frame->adoptClient(client->widget());
    return client;
  }

  QWidget* host = parent->childHost();
  if (cls == WC_STATIC) return std::make_unique<StaticMirror>(w.hwnd, w.style, host);
  if (cls == WC_BUTTON) return std::make_unique<ButtonMirror>(w.hwnd, w.style, host);
  if (cls == WC_ENTRYFIELD) return std::make_unique<EntryFieldMirror>(w.hwnd, w.style, host);
  if (cls == WC_LISTBOX) return std::make_unique<ListBoxMirror>(w.hwnd, w.style, host);
  if (cls == WC_CONTAINER) return std::make_unique<ContainerMirror>(w.hwnd, host);
  if (cls == WC_SIDEBYSIDE) return std::make_unique<SideBySideMirror>(w.hwnd, host);
  if (cls == WC_SPINBUTTON) return std::make_unique<SpinButtonMirror>(w.hwnd, w.style, host);
  // A class not named above still gets a plain pane, so its own children have a host.
  return std::make_unique<PaneMirror>(w.hwnd, false, host);
}

}  // namespace pm::qt
