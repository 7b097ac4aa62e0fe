// Checksum comparison: one 32-bit sum per file image, shown in a small modal
// dialog (template 600) that the Compare command opens after loading.
#pragma once

#include "pm/pm.h"

#include <cstdint>

// Dialog template 600 and its controls.
constexpr ULONG DLG_CHECKSUM = 600;
constexpr ULONG DID_CHECKSUM_OKAY = 601;
constexpr ULONG EF_CHECKSUM_OLD = 602;
constexpr ULONG EF_CHECKSUM_NEW = 603;
constexpr ULONG ST_CHECKSUM_OLD = 604;
constexpr ULONG ST_CHECKSUM_NEW = 605;

// The sum of length bytes from image: per byte b[i] (0 counting as 1),
// s = s + b[i] * (i + 14) + (s mod b[i]), all modulo 2^32.
ULONG checksum(const char* image, std::uint64_t length);

// Computes the checksums of both loaded images at initialisation and shows
// them; "Okay" (and any other command) ends the dialog, a close request does not.
MRESULT dlgproc_checksum_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
