// The tab-width dialog (500) and the hex refresh-rate dialog (1100): each edits
// one setting with a spin button. Each is given the Settings it edits as its
// creation data (WinDlgBox's pCreateParams).
#pragma once

#include "pm/pm.h"

constexpr ULONG IDD_TABS = 500;
constexpr ULONG IDC_TABS_SPIN = 501;
constexpr ULONG IDC_TABS_OKAY = 505;
constexpr ULONG IDC_TABS_CANCEL = 506;

constexpr ULONG IDD_HEXDISP = 1100;
constexpr ULONG IDC_HEXDISP_SPIN = 905;
constexpr ULONG IDC_HEXDISP_OKAY = 1003;
constexpr ULONG IDC_HEXDISP_CANCEL = 1002;

MRESULT dlgproc_tabs_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT dlgproc_hexdisp_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
