// The main window: its handles, layout state, the user messages it receives
// and its window procedure.
#pragma once

#include "pm/pm.h"

constexpr ULONG UM_NEWFILE_ERROR = WM_USER + 0x001;
constexpr ULONG UM_OLDFILE_ERROR = WM_USER + 0x002;
constexpr ULONG UM_COMPARE_DONE = WM_USER + 0x003;
constexpr ULONG UM_HEX_ALLOC_RECORDS = WM_USER + 0x004;
constexpr ULONG UM_HEX_DONE = WM_USER + 0x006;
constexpr ULONG UM_HEX_INSERT_RECORDS = WM_USER + 0x007;

// The target of every user message: the client while it is being created, the frame after.
extern HWND hwndmain;
extern HWND hwnd_oldgb;
extern HWND hwnd_newgb;
extern HWND hwnd_oldef;
extern HWND hwnd_newef;
extern HWND hwnd_lb;
extern HWND hwnd_container;

MRESULT winproc_Veldrift_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
