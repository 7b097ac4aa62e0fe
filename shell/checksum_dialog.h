// The checksum dialog (template 600): both files' sums and SHA-256, shown
// after a checksum run has read both files.
#pragma once

#include "pm/pm.h"

#include <cstdint>
#include <string>

constexpr ULONG DLG_CHECKSUM = 600;
constexpr ULONG DID_CHECKSUM_OKAY = 601;
constexpr ULONG EF_CHECKSUM_OLD = 602;
constexpr ULONG EF_CHECKSUM_NEW = 603;
constexpr ULONG ST_CHECKSUM_OLD = 604;
constexpr ULONG ST_CHECKSUM_NEW = 605;
constexpr ULONG ST_CHECKSUM_OLD_SHA256 = 606;
constexpr ULONG EF_CHECKSUM_OLD_SHA256 = 607;
constexpr ULONG ST_CHECKSUM_NEW_SHA256 = 608;
constexpr ULONG EF_CHECKSUM_NEW_SHA256 = 609;
constexpr ULONG ST_CHECKSUM_VERDICT = 610;

// The verdict line: the SHA-256 of both files decide.
inline constexpr PCSZ szFilesIdentical = "The files are identical.";
inline constexpr PCSZ szFilesDiffer = "The files differ.";

// Shows the sums of the RunOutcome given as creation data at initialisation; "Okay" (and any other command)
// ends the dialog, a close request does not.
MRESULT dlgproc_checksum_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
