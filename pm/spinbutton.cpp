// The numeric spin button: a value between two limits, shown as the window's
// text. A person may spin the value or type an entry; a typed entry becomes the
// value when the owner queries it and the entry is a number within the limits.
#include "pm/controls.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

namespace pm {
namespace {

LONG clampTo(const SpinButtonData& s, LONG value) { return std::clamp(value, s.lower, std::max(s.lower, s.upper)); }

void show(HWND hwnd, SpinButtonData& s, LONG value) {
  s.value = value;
  if (Window* w = window(hwnd)) w->text = std::to_string(value);
  notifyChanged(hwnd, Change::Text);
}

// The typed entry as a number; nothing when it is not a whole decimal number.
std::optional<LONG> typedNumber(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  LONG value = 0;
  auto [next, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || next != end) return std::nullopt;
  return value;
}

void tellOwner(HWND hwnd, USHORT code) {
  Window* w = window(hwnd);
  if (w && w->owner) WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(w->id), code), MPFROMHWND(hwnd));
}

// Spinning past a limit wraps around to the other one.
LONG spun(const SpinButtonData& s, LONG steps) {
  long long range = static_cast<long long>(std::max(s.lower, s.upper)) - s.lower + 1;
  long long offset = (static_cast<long long>(s.value) - s.lower + steps) % range;
  if (offset < 0) offset += range;
  return static_cast<LONG>(s.lower + offset);
}

MRESULT spinbutton_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = window(hwnd);
  SpinButtonData* s = w ? w->as<SpinButtonData>() : nullptr;
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SPBM_SETLIMITS:
      s->upper = static_cast<LONG>(LONGFROMMP(mp1));
      s->lower = static_cast<LONG>(LONGFROMMP(mp2));
      show(hwnd, *s, clampTo(*s, s->value));
      return TRUE;
    case SPBM_SETCURRENTVALUE:
      show(hwnd, *s, clampTo(*s, static_cast<LONG>(LONGFROMMP(mp1))));
      return TRUE;
    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
      auto steps = static_cast<LONG>(std::min<ULONG>(LONGFROMMP(mp1), 0x7FFFFFFF));
      show(hwnd, *s, spun(*s, msg == SPBM_SPINUP ? steps : -steps));
      tellOwner(hwnd, SPBN_CHANGE);
      return TRUE;
    }
    case SPBM_QUERYVALUE: {
      std::optional<LONG> typed = typedNumber(w->text);
      bool valid = typed && *typed == clampTo(*s, *typed);
      USHORT how = SHORT2FROMMP(mp2);
      if (how == SPBQ_UPDATEIFVALID && valid) show(hwnd, *s, *typed);
      if (how == SPBQ_ALWAYSUPDATE) show(hwnd, *s, typed ? clampTo(*s, *typed) : s->value);
      if (auto* out = static_cast<LONG*>(PVOIDFROMMP(mp1))) *out = s->value;
      return valid ? TRUE : FALSE;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::unique_ptr<ControlData> makeSpinButton() { return std::make_unique<SpinButtonData>(); }

}  // namespace

void registerSpinButtonClass() { registerControlClass(WC_SPINBUTTON, spinbutton_proc, makeSpinButton); }

}  // namespace pm
