// Files dropped on a window from a file manager. The driver turns a drop into
// WM_DROPFILES, the layer's own message, so the program decides what a dropped
// name means; a test drops by the same call.
#pragma once

#include "pm/pm.h"

#include <string>
#include <vector>

namespace pm {

// Drops the named local files on a window, as a person dragging them there
// from a file manager. A drop on a frame goes to its client, with mp1 the
// client; a drop on any other window goes to its owner (its parent when it has
// none), with mp1 the window dropped on. Nothing is sent, and the answer is
// FALSE, when no file is named, the window is disabled (a field during a run),
// or its top-level window is (a modal dialog is up). Otherwise the answer is
// the receiver's: TRUE when it took a name.
BOOL dropFiles(HWND on, const std::vector<std::string>& names);

}  // namespace pm
