// Presentation spaces handed out by WinGetPS, and the metrics of the font the
// window behind one shows.
#include "pm/gpi.h"

#include "pm/model.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>

namespace {

// Presentation spaces of WinGetPS and WinGetScreenPS: the window each belongs to.
struct PresentationSpaces {
  std::map<HPS, HWND> windows;
  HPS next = 0x40000000;  // apart from the handles of WinBeginPaint
};

PresentationSpaces& spaces() {
  static PresentationSpaces s;
  return s;
}

// The window's PP_FONTNAMESIZE ("12.System Monospaced"), else its nearest
// parent's or owner's, else the default.
std::string fontNameSize(HWND hwnd) {
  for (pm::Window* w = pm::window(hwnd); w;
       w = pm::window(w->parent) ? pm::window(w->parent) : pm::window(w->owner)) {
    auto it = w->presparams.find(PP_FONTNAMESIZE);
    if (it != w->presparams.end() && !it->second.empty()) {
      const auto& bytes = it->second;
      return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), BYTE{0}));
    }
  }
  return kDefaultFontNameSize;
}

void copyName(CHAR (&to)[FACESIZE], const std::string& from) {
  size_t n = std::min(from.size(), FACESIZE - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

FONTMETRICS metricsOf(const std::string& nameSize) {
  int points = 10;
  std::string family = nameSize;
  if (size_t dot = nameSize.find('.'); dot != std::string::npos) {
    int parsed = 0;
    auto [end, error] = std::from_chars(nameSize.data(), nameSize.data() + dot, parsed);
    if (error == std::errc() && end == nameSize.data() + dot && parsed > 0 && parsed < 1000) {
      points = parsed;
      family = nameSize.substr(dot + 1);
    }
  }
  FONTMETRICS fm{};
  copyName(fm.szFamilyname, family);
  copyName(fm.szFacename, family);
  fm.usCodePage = 437;
  // At 96 dots per inch: one point is 4/3 of a pel.
  fm.lEmHeight = points * 4 / 3;
  fm.lXHeight = fm.lEmHeight / 2;
  fm.lMaxAscender = fm.lEmHeight * 4 / 5;
  fm.lMaxDescender = fm.lEmHeight / 5;
  fm.lMaxBaselineExt = fm.lMaxAscender + fm.lMaxDescender;
  fm.lAveCharWidth = fm.lEmHeight / 2;
  fm.lMaxCharInc = fm.lEmHeight;
  fm.usWeightClass = 5;
  fm.usWidthClass = 5;
  fm.sNominalPointSize = static_cast<SHORT>(points * 10);
  return fm;
}

}  // namespace

HPS WinGetPS(HWND hwnd) {
  if (!pm::window(hwnd)) return 0;
  HPS hps = spaces().next++;
  spaces().windows[hps] = hwnd;
  return hps;
}

HPS WinGetScreenPS(HWND hwndDesktop) {
  if (hwndDesktop != HWND_DESKTOP) return 0;
  HPS hps = spaces().next++;
  spaces().windows[hps] = HWND_DESKTOP;
  return hps;
}

BOOL WinReleasePS(HPS hps) { return spaces().windows.erase(hps) ? TRUE : FALSE; }

BOOL GpiQueryFontMetrics(HPS hps, LONG cbMetrics, FONTMETRICS* pfmMetrics) {
  auto it = spaces().windows.find(hps);
  if (it == spaces().windows.end() || !pfmMetrics || cbMetrics <= 0) return FALSE;
  FONTMETRICS fm = metricsOf(fontNameSize(it->second));
  std::memcpy(pfmMetrics, &fm, std::min<size_t>(static_cast<size_t>(cbMetrics), sizeof fm));
  return TRUE;
}
