// The window model behind the PM calls: what each window is, shows and holds.
// Drivers and tests read it; the program itself only uses the calls of pm.h.
#pragma once

#include "pm/pm.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pm {

// The control-specific state of a window (list box items, container records, ...).
struct ControlData {
  virtual ~ControlData() = default;
};

struct Window {
  HWND hwnd = 0;
  ULONG id = 0;
  std::string cls;
  HWND parent = 0;
  HWND owner = 0;
  std::string text;
  std::string accessibleName;  // set by pm::setAccessibleName; empty: taken from a label
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;
  bool visible = false;
  bool enabled = true;
  bool maximized = false;  // set by SWP_MAXIMIZE, cleared by SWP_RESTORE
  PFNWP proc = nullptr;
  std::vector<HWND> children;  // z-order, bottom first
  std::map<ULONG, std::vector<BYTE>> presparams;
  std::unique_ptr<ControlData> data;
  LONG textLimit = 32;  // entry fields
  std::vector<PVOID> windowWords{nullptr};  // QWL_USER first, then the class's own words

  // A modal dialog run by WinDlgBox.
  bool isDialog = false;
  bool dismissed = false;
  ULONG dlgResult = 0;
  ULONG defaultButton = 0;  // id of the BS_DEFAULT push button, 0 if none

  template <typename T>
  T* as() {
    return dynamic_cast<T*>(data.get());
  }
};

// Preregistered and program classes: the procedure and a maker of the control state.
struct WindowClass {
  PFNWP proc = nullptr;
  ULONG style = 0;
  std::unique_ptr<ControlData> (*makeData)() = nullptr;
  ULONG cbWindowData = 0;
};

// The live window for a handle, or null for 0, a stale or a foreign handle.
Window* window(HWND hwnd);
// Every window, for drivers that mirror the model (creation order).
std::vector<HWND> allWindows();

// Registers a control class of the layer (list box, container, ...).
void registerControlClass(const std::string& name, PFNWP proc, std::unique_ptr<ControlData> (*makeData)());

// Tells the driver that a window's visible state changed.
// Scroll: the program moved the rows in view (a side-by-side control's top row).
enum class Change { Text, Geometry, Visibility, Enabled, Content, PresParam, Attributes, Focus, Selection, Scroll };
void notifyChanged(HWND hwnd, Change what);

// Runs posted messages until the queue is empty; never waits. For tests and batch mode.
void pumpPending();
// Drops every window and queued message, and forgets registered program classes.
// Tests call it between cases.
void resetForTests();
// Makes DosCreateThread fail, as when the system has no thread to give. For tests.
void refuseThreadsForTests(bool refuse);

}  // namespace pm
