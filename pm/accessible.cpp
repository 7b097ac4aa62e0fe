/*
 * Works out the name announced for a control by trying sources in turn. A name stored in the
 * Window by setAccessibleName wins for a window of any class and is returned as stored. Failing
 * that, only the classes in isNamedByLabel go on to the sibling search and then up the parent
 * chain to a dialog's title, both cleaned by readable.
 */
#include "pm/accessible.h"

#include "pm/model.h"

#include <algorithm>

namespace pm {
namespace {

bool isNamedByLabel(const Window& w) {
  return w.cls == WC_ENTRYFIELD || w.cls == WC_SPINBUTTON || w.cls == WC_LISTBOX || w.cls == WC_CONTAINER ||
         w.cls == WC_SIDEBYSIDE;
}

// The low byte of the style holds the kind of static; the higher bits are masked off before
// comparing.
bool isStatic(const Window& w, ULONG kind) { return w.cls == WC_STATIC && (w.style & 0xFF) == kind; }

std::string readable(const std::string& text) {
  std::string name;
  // "~Name: " becomes "Name": the marks go first, then trailing blanks and colons in any mix.
  for (char c : text)
    if (c != '~') name += c;
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  return name;
}

bool encloses(const Window& box, const Window& w) {
  return box.cx > 0 && box.cy > 0 && w.x >= box.x && w.y >= box.y && w.x + w.cx <= box.x + box.cx &&
         w.y + w.cy <= box.y + box.cy;
}

// A label on the control's left whose height overlaps the control's.
bool labelsFromLeft(const Window& label, const Window& w) {
  // A height below 1 counts as 1, so a flat window still occupies a row.
  return label.x + label.cx <= w.x && label.y < w.y + std::max<LONG>(w.cy, 1) &&
         w.y < label.y + std::max<LONG>(label.cy, 1);
}

std::string nameFromSiblings(const Window& w) {
  const Window* parent = window(w.parent);
  if (!parent) return {};
  const Window* nearest = nullptr;
  for (HWND sibling : parent->children) {
    const Window* s = window(sibling);
    if (!s || s == &w || s->text.empty()) continue;
    // An enclosing group box ends the search at once, even when a label on the left was already
    // found.
    if (isStatic(*s, SS_GROUPBOX) && encloses(*s, w)) return readable(s->text);
    if (isStatic(*s, SS_TEXT) && labelsFromLeft(*s, w) && (!nearest || s->x + s->cx > nearest->x + nearest->cx))
      nearest = s;
  }
  return nearest ? readable(nearest->text) : std::string();
}

}  // namespace

BOOL setAccessibleName(HWND hwnd, const std::string& name) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  w->accessibleName = name;
  notifyChanged(hwnd, Change::Text);
  return TRUE;
}

std::string accessibleNameOf(HWND hwnd) {
  const Window* w = window(hwnd);
  if (!w) return {};
  if (!w->accessibleName.empty()) return w->accessibleName;
  if (!isNamedByLabel(*w)) return {};
  std::string name = nameFromSiblings(*w);
  if (!name.empty()) return name;
  for (const Window* up = window(w->parent); up; up = window(up->parent))
    if (up->isDialog) return readable(up->text);
  return {};
}

}  // namespace pm
