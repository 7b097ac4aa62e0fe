// The welcome box, dialog 200: shown at start-up, by About, by Exit and on closing.
#pragma once

#include "pm/pm.h"

constexpr ULONG IDD_WELCOME = 200;
constexpr ULONG IDC_WELCOME_VERSION = 207;
constexpr ULONG IDC_WELCOME_CONTINUE = 208;

MRESULT dlgproc_Welcome_DB(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
