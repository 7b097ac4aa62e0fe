// Presentation spaces and font metrics: enough of the graphics calls for the
// program to read the font a window shows.
#pragma once

#include "pm/pm.h"

constexpr size_t FACESIZE = 32;

// FONTMETRICS.fsType
constexpr USHORT FM_TYPE_FIXED = 0x0001;

struct FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lMaxBaselineExt;
  USHORT usWeightClass;  // 1 to 9; 5 is normal
  USHORT usWidthClass;   // 1 to 9; 5 is normal
  SHORT sNominalPointSize;  // tenths of a point
  USHORT fsType;
};

// The font every window shows until a font is set on it or on a parent.
inline constexpr PCSZ kDefaultFontNameSize = "10.System Proportional";

// A presentation space of the window, until it is released.
HPS WinGetPS(HWND hwnd);
HPS WinGetScreenPS(HWND hwndDesktop);
BOOL WinReleasePS(HPS hps);
// The metrics of the font the presentation space's window shows: its own
// PP_FONTNAMESIZE, else its nearest parent's or owner's, else the default.
// Copies at most cbMetrics bytes.
BOOL GpiQueryFontMetrics(HPS hps, LONG cbMetrics, FONTMETRICS* pfmMetrics);
