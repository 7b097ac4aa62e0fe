// Names that screen readers give the controls.
#pragma once

#include "pm/pm.h"

#include <string>

namespace pm {

// Gives a control a name for screen readers, for a control that no label
// names (a result list). FALSE for a handle that is not a window.
BOOL setAccessibleName(HWND hwnd, const std::string& name);

// The name a screen reader gives a control: the name set for it; for an entry
// field, spin button, list box or container inside a group box, the box's
// text; else the text of the label on its left on the same row; else the title
// of the dialog it lies in. Empty for other windows, which show their own text
// (buttons, labels, group boxes). Mnemonic marks and a closing colon are left out.
std::string accessibleNameOf(HWND hwnd);

}  // namespace pm
