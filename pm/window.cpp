// Windows: the handle table, classes, creation and destruction, text, position,
// visibility, enabling, focus, presentation parameters and painting.
#include "pm/controls.h"
#include "pm/driver.h"
#include "pm/headless/headless.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

namespace pm {
namespace {

// The map owns the Window objects; the lists and the focus hold plain handles, which must be taken
// out when a window goes.
struct Desktop {
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> creationOrder;
  std::map<std::string, WindowClass> classes;
  HWND nextHandle = 0x100;  // handles are never reused, so a stale one stays stale
  HWND focus = 0;
  HPS nextPs = 1;
  // Windows whose parent is not itself a window, such as those on the desktop. Like a window's
  // children, HWND_BOTTOM goes to the front of the list.
  std::vector<HWND> topLevel;
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

std::atomic<Driver*> currentDriver{nullptr};

// An empty class table means the built-in classes are still to be registered. This must therefore
// run before a program's class is added, or they would never get in; after resetForTests it
// registers them anew.
void ensureBuiltinClasses() {
  if (!desktop().classes.empty()) return;
  registerBuiltinControls();
}

// The reference points into the parent's Window or the desktop, so it must not be kept once the
// parent may have been destroyed.
std::vector<HWND>& siblingsOf(HWND parent) {
  if (Window* p = window(parent)) return p->children;
  return desktop().topLevel;
}

void unlinkFromParent(Window& w) {
  auto& siblings = siblingsOf(w.parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w.hwnd), siblings.end());
}

// Accepts null, so callers can pass the result of window() unchecked.
bool isEntryField(const Window* w) { return w && w->cls == WC_ENTRYFIELD; }

}  // namespace

Driver& driver() {
  Driver* d = currentDriver.load();
  return d ? *d : headless::driver();
}

// Null goes back to the headless driver.
void setDriver(Driver* d) { currentDriver.store(d); }

// The low four bits pick the button set; the other style bits have no influence on the answer.
ULONG defaultMessageBoxAnswer(ULONG style) {
  switch (style & 0x000F) {
    case MB_OK:
    case MB_OKCANCEL:
      return MBID_OK;
    case MB_RETRYCANCEL:
      return MBID_RETRY;
    case MB_ABORTRETRYIGNORE:
      return MBID_ABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return MBID_YES;
    case MB_CANCEL:
      return MBID_CANCEL;
    case MB_ENTER:
      return MBID_ENTER;
    // Cancelling neither saves nor discards anything.
    case MB_SAVEDISCARDCANCEL:
      return MBID_CANCEL;
    default:
      return MBID_OK;
  }
}

// The pointer holds until that window is destroyed. A message handler may do that, so code that
// sends a message must look the handle up again before it goes on using the window.
Window* window(HWND hwnd) {
  auto& windows = desktop().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

// The caller gets a copy, which stays steady while windows come and go.
std::vector<HWND> allWindows() { return desktop().creationOrder; }

// A name registered twice takes the later entry; windows created before keep the procedure they
// copied.
void registerControlClass(const std::string& name, PFNWP proc, std::unique_ptr<ControlData> (*makeData)()) {
  desktop().classes[name] = WindowClass{proc, 0, makeData};
}

void notifyChanged(HWND hwnd, Change what) { driver().windowChanged(hwnd, what); }

void resetForTests() {
  auto& d = desktop();
  // The windows go first, while their procedures can still handle WM_DESTROY, and before the queue
  // is emptied, so messages posted on the way out are dropped too. The handle counter is not
  // reset, so handles from an earlier test stay stale.
  for (HWND h : std::vector<HWND>(d.topLevel)) WinDestroyWindow(h);
  d.windows.clear();
  d.creationOrder.clear();
  d.topLevel.clear();
  d.focus = 0;
  d.classes.clear();
  stopAllTimers();
  dropQueuedMessages();
  openQueue(true);
  refuseThreadsForTests(false);
  closeClipboardForTests();
  headless::driver().reset();
}

}  // namespace pm

using namespace pm;

HAB WinInitialize(ULONG) {
  ensureBuiltinClasses();
  return 1;
}

// Releases what the program left: every window still alive goes.
BOOL WinTerminate(HAB) {
  // Destroying a window edits the list, hence the copy. A handle in it may already have gone along
  // with its owner; WinDestroyWindow then just returns FALSE.
  for (HWND h : std::vector<HWND>(desktop().topLevel)) WinDestroyWindow(h);
  return TRUE;
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (!pszClassName || !pfnWndProc) return FALSE;
  // Comes first so that a program's class under a built-in name replaces the built-in one.
  ensureBuiltinClasses();
  desktop().classes[pszClassName] = WindowClass{pfnWndProc, flStyle, nullptr, cbWindowData};
  return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID) {
  ensureBuiltinClasses();
  if (!pszClass) return 0;
  auto cls = desktop().classes.find(pszClass);
  if (cls == desktop().classes.end()) return 0;
  if (hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT && !window(hwndParent)) return 0;

  auto w = std::make_unique<Window>();
  HWND hwnd = desktop().nextHandle++;
  w->hwnd = hwnd;
  w->id = id;
  w->cls = pszClass;
  w->parent = hwndParent;
  // An unknown owner is dropped, whereas an unknown parent makes the whole call fail.
  w->owner = window(hwndOwner) ? hwndOwner : 0;
  w->text = pszName ? pszName : "";
  w->x = x;
  w->y = y;
  w->cx = std::max<LONG>(cx, 0);
  w->cy = std::max<LONG>(cy, 0);
  w->style = flStyle;
  w->visible = (flStyle & WS_VISIBLE) != 0;
  w->enabled = (flStyle & WS_DISABLED) == 0;
  w->proc = cls->second.proc;
  if (cls->second.makeData) w->data = cls->second.makeData();
  // The byte count is rounded up to whole pointers, with at least one slot: where a pointer takes
  // 8 bytes, 12 bytes give (12 + 7) / 8 = 2 slots, and 0 bytes give 1.
  w->windowWords.assign(std::max<size_t>(1, (cls->second.cbWindowData + sizeof(PVOID) - 1) / sizeof(PVOID)), nullptr);
  // The minimum keeps resize from padding a text that is shorter than the limit.
  if (w->cls == WC_ENTRYFIELD) w->text.resize(std::min<size_t>(w->text.size(), w->textLimit));

  auto& siblings = siblingsOf(hwndParent);
  if (hwndInsertBehind == HWND_BOTTOM)
    siblings.insert(siblings.begin(), hwnd);
  else
    siblings.push_back(hwnd);
  // The window enters the table before the driver and its own procedure hear of it, so both can
  // look the handle up. The local pointer is empty from here on.
  desktop().windows.emplace(hwnd, std::move(w));
  desktop().creationOrder.push_back(hwnd);
  driver().windowCreated(hwnd);

  // A nonzero answer to WM_CREATE refuses the creation; the window is then destroyed the usual
  // way, WM_DESTROY included.
  if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), 0) != 0) {
    WinDestroyWindow(hwnd);
    return 0;
  }
  return hwnd;
}

// Works from the outside in: WM_DESTROY is sent while the children still exist, then the children
// go, then the desktop windows it owns, and last the window itself. Each step can run handlers
// that destroy this same window, so the handle is looked up again, and one that has gone meanwhile
// counts as success.
BOOL WinDestroyWindow(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  WinSendMsg(hwnd, WM_DESTROY, 0, 0);
  w = window(hwnd);
  if (!w) return TRUE;
  // Each child takes itself out of the list being walked, so the loop runs over a copy.
  for (HWND child : std::vector<HWND>(w->children)) WinDestroyWindow(child);
  // Owned windows (dialogs of this window) go with it.
  for (HWND other : std::vector<HWND>(desktop().creationOrder))
    if (Window* o = window(other); o && o->owner == hwnd && o->parent == HWND_DESKTOP) WinDestroyWindow(other);
  w = window(hwnd);
  if (!w) return TRUE;
  unlinkFromParent(*w);
  // The focus is cleared directly, with no EN_KILLFOCUS to the owner.
  if (desktop().focus == hwnd) desktop().focus = 0;
  // The driver is told while the handle can still be looked up; the erase below frees the Window,
  // and w is invalid after it.
  driver().windowDestroyed(hwnd);
  auto& order = desktop().creationOrder;
  order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
  desktop().windows.erase(hwnd);
  return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return window(hwnd) ? TRUE : FALSE; }

// Searches direct children only; with duplicate ids, the first in the sibling list is returned.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  Window* p = window(hwndParent);
  if (!p) return 0;
  for (HWND child : p->children)
    if (Window* c = window(child); c && c->id == id) return child;
  return 0;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* w = window(hwnd);
  if (!w) return 0;
  if (cmd == QW_PARENT) return w->parent;
  if (cmd == QW_OWNER) return w->owner;
  return 0;
}

ULONG WinQueryWindowUShortId(HWND hwnd) {
  Window* w = window(hwnd);
  // Keeps the low 16 bits: id 0x10005 comes back as 5.
  return w ? (w->id & 0xFFFF) : 0;
}

namespace {

// The index counts bytes and must fall on a pointer boundary. With 8-byte pointers, 8 is the
// second slot and 4 is refused, as is anything negative or past the last slot.
PVOID* windowWord(HWND hwnd, LONG index) {
  Window* w = window(hwnd);
  if (!w || index < 0 || index % static_cast<LONG>(sizeof(PVOID)) != 0) return nullptr;
  size_t slot = static_cast<size_t>(index) / sizeof(PVOID);
  return slot < w->windowWords.size() ? &w->windowWords[slot] : nullptr;
}

}  // namespace

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  PVOID* word = windowWord(hwnd, index);
  if (!word) return FALSE;
  *word = p;
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  PVOID* word = windowWord(hwnd, index);
  // Null may mean a bad handle, a bad index or a slot that was never set.
  return word ? *word : nullptr;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  w->text = pszText ? pszText : "";
  // The text is cut to the limit before the driver is notified, so the driver never sees the
  // overlong one.
  if (isEntryField(w) && w->text.size() > static_cast<size_t>(w->textLimit)) w->text.resize(w->textLimit);
  if (auto* ef = w->as<EntryFieldData>()) ef->changed = true;
  notifyChanged(hwnd, Change::Text);
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer) {
  Window* w = window(hwnd);
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  // Terminated before the handle is checked, so an unknown window still yields an empty string.
  pchBuffer[0] = '\0';
  if (!w) return 0;
  // One byte is kept for the terminator, which the returned count leaves out: "window" in a buffer
  // of 5 gives "wind" and 4.
  size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  // Kept so that the end of the function can tell whether the size really changed and report the
  // old one.
  LONG oldCx = w->cx, oldCy = w->cy;
  if (fl & SWP_RESTORE) w->maximized = false;
  if (fl & SWP_MAXIMIZE) {
    w->maximized = true;
    // The desktop's size and origin replace the caller's values, and the added flags send them
    // through the ordinary move and size steps.
    driver().desktopSize(cx, cy);
    x = 0;
    y = 0;
    fl |= SWP_MOVE | SWP_SIZE;
  }
  if (fl & SWP_MOVE) {
    w->x = x;
    w->y = y;
  }
  // A zero or negative size shows nothing: the window keeps its place with size 0.
  if (fl & SWP_SIZE) {
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
  }
  if (fl & SWP_ZORDER) {
    auto& siblings = siblingsOf(w->parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    if (hwndInsertBehind == HWND_BOTTOM)
      siblings.insert(siblings.begin(), hwnd);
    else
      siblings.push_back(hwnd);
  }
  if (fl & (SWP_MOVE | SWP_SIZE)) notifyChanged(hwnd, Change::Geometry);
  if (fl & (SWP_SHOW | SWP_HIDE)) {
    // With both flags given, SWP_SHOW wins.
    w->visible = (fl & SWP_SHOW) != 0;
    notifyChanged(hwnd, Change::Visibility);
  }
  // Setting the same size again sends nothing. The message comes last because its handler may
  // destroy the window; w is not read after it.
  if ((fl & SWP_SIZE) && (w->cx != oldCx || w->cy != oldCy))
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
               MPFROM2SHORT(static_cast<USHORT>(w->cx), static_cast<USHORT>(w->cy)));
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp) {
  Window* w = window(hwnd);
  // SWP has cy before cx and y before x. The fields share a type, so a swapped pair would compile
  // without complaint.
  if (!w || !pswp) return FALSE;
  *pswp = SWP{w->visible ? SWP_SHOW : SWP_HIDE, w->cy, w->cx, w->y, w->x, 0, hwnd};
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl) {
  if (!prcl) return FALSE;
  // The desktop has no entry in the handle table, so its size comes from the driver.
  if (hwnd == HWND_DESKTOP) {
    LONG cx, cy;
    driver().desktopSize(cx, cy);
    *prcl = RECTL{0, 0, cx, cy};
    return TRUE;
  }
  Window* w = window(hwnd);
  if (!w) return FALSE;
  *prcl = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  w->visible = fShow != 0;
  notifyChanged(hwnd, Change::Visibility);
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Window* w = window(hwnd);
  return (w && w->visible) ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = window(hwnd);
  if (!w) return FALSE;
  bool enable = fEnable != 0;
  // Without a change there is neither a WM_ENABLE nor a notification; WinShowWindow, by contrast,
  // notifies each time.
  if (w->enabled == enable) return TRUE;
  w->enabled = enable;
  WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(enable ? 1 : 0), 0);
  notifyChanged(hwnd, Change::Enabled);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Window* w = window(hwnd);
  return (w && w->enabled) ? TRUE : FALSE;
}

// Moving the focus out of an entry field tells its owner (EN_KILLFOCUS), and
// into one likewise (EN_SETFOCUS), as the program copies typed names on leaving.
BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  // The desktop and 0 are both accepted and mean that no window has the focus.
  if (hwndNewFocus != HWND_DESKTOP && hwndNewFocus != 0 && !window(hwndNewFocus)) return FALSE;
  HWND old = desktop().focus;
  if (old == hwndNewFocus) return TRUE;
  // Set before the messages go out, so an owner that queries the focus while handling EN_KILLFOCUS
  // already gets the new window.
  desktop().focus = hwndNewFocus == HWND_DESKTOP ? 0 : hwndNewFocus;
  if (Window* o = window(old); isEntryField(o) && o->owner)
    WinSendMsg(o->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(o->id), EN_KILLFOCUS), MPFROMHWND(old));
  // The focus is read again instead of using the argument: the handler of EN_KILLFOCUS may have
  // moved it or destroyed the new window.
  if (Window* n = window(desktop().focus); isEntryField(n) && n->owner)
    WinSendMsg(n->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(n->id), EN_SETFOCUS),
               MPFROMHWND(n->hwnd));
  notifyChanged(desktop().focus, Change::Focus);
  return TRUE;
}

HWND WinQueryFocus(HWND) { return desktop().focus; }

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  Window* w = window(hwnd);
  // A null pointer is fine with a count of 0, which stores an empty value.
  if (!w || (!pbParam && cbParam)) return FALSE;
  auto* bytes = static_cast<const BYTE*>(pbParam);
  // The bytes are copied, so the caller may reuse its buffer; an earlier value under the same id
  // is replaced.
  w->presparams[id] = std::vector<BYTE>(bytes, bytes + cbParam);
  notifyChanged(hwnd, Change::PresParam);
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, PVOID pbBuf, ULONG) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // id1 is preferred over id2, and an id of 0 is skipped. A value longer than the buffer is cut: 8
  // stored bytes and a buffer of 4 copy and return 4.
  for (ULONG id : {id1, id2}) {
    auto it = w->presparams.find(id);
    if (id == 0 || it == w->presparams.end()) continue;
    ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(it->second.size()));
    if (pbBuf && n) std::memcpy(pbBuf, it->second.data(), n);
    if (pulId) *pulId = id;
    return n;
  }
  return 0;
}

HPS WinBeginPaint(HWND hwnd, HPS, RECTL* prclPaint) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // The rectangle covers the whole window, in its own coordinates.
  if (prclPaint) *prclPaint = RECTL{0, 0, w->cx, w->cy};
  // The handle is just a running number with no record behind it, so WinEndPaint has nothing to
  // release.
  return desktop().nextPs++;
}

BOOL WinEndPaint(HPS hps) { return hps ? TRUE : FALSE; }

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG) { return (hps && prcl) ? TRUE : FALSE; }

BOOL WinInvalidateRect(HWND hwnd, const RECTL*, BOOL) {
  if (!window(hwnd)) return FALSE;
  // The notification carries no rectangle; the driver learns only that the window's content
  // changed.
  notifyChanged(hwnd, Change::Content);
  return TRUE;
}
