// The window-system layer: the Presentation Manager calls the program makes,
// kept as a model of windows, messages and controls. A driver (headless or Qt)
// puts the model on screen and supplies the one blocking primitive the message
// loop needs.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- basic types
using BOOL = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using BYTE = std::uint8_t;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using APIRET = ULONG;

using LHANDLE = std::uint32_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HINI = LHANDLE;
using HMODULE = LHANDLE;
using HPOINTER = LHANDLE;
using HBITMAP = LHANDLE;
using TID = ULONG;
using PTID = TID*;

// A message parameter carries either a pointer or up to two 16-bit values.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);
// A thread's argument is as wide as a pointer, so that it can carry one.
using ULONG_PTR = std::uintptr_t;
using PFNTHREAD = void (*)(ULONG_PTR);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HWND NULLHANDLE = 0;

constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

constexpr HINI HINI_PROFILE = 0;
constexpr HINI HINI_USERPROFILE = static_cast<HINI>(-1);

// ---------------------------------------------------------------- parameter packing
constexpr MPARAM MPVOID = 0;
constexpr MPARAM MPFROMLONG(ULONG l) { return static_cast<MPARAM>(l); }
constexpr MPARAM MPFROMSHORT(USHORT s) { return static_cast<MPARAM>(s); }
constexpr MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
  return static_cast<MPARAM>(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
inline MPARAM MPFROMHWND(HWND h) { return static_cast<MPARAM>(h); }
constexpr USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFF); }
constexpr USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFF); }
constexpr ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
constexpr HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(mp); }
constexpr MRESULT MRFROMLONG(ULONG l) { return static_cast<MRESULT>(l); }
constexpr MRESULT MRFROMSHORT(USHORT s) { return static_cast<MRESULT>(s); }
inline MRESULT MRFROMP(const void* p) { return reinterpret_cast<MRESULT>(p); }
constexpr ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(mr); }
constexpr USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(mr & 0xFFFF); }
inline void* PVOIDFROMMR(MRESULT mr) { return reinterpret_cast<void*>(mr); }

// ---------------------------------------------------------------- records
struct POINTL {
  LONG x;
  LONG y;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};

struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
};

struct SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
};

// ---------------------------------------------------------------- messages
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_ENABLE = 0x0004;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_MOVE = 0x0006;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_ACTIVATE = 0x000D;
constexpr ULONG WM_SETFOCUS = 0x000F;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_SYSCOMMAND = 0x0021;
constexpr ULONG WM_HELP = 0x0022;
constexpr ULONG WM_PAINT = 0x0023;
constexpr ULONG WM_TIMER = 0x0024;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_INITMENU = 0x0033;
constexpr ULONG WM_MENUSELECT = 0x0034;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_CHAR = 0x007A;
// The layer's own message for files dropped from a file manager (pm/drop.h):
// mp1 the window dropped on, mp2 the DROPFILES record, valid during the send.
// The receiver answers TRUE when it took a name.
constexpr ULONG WM_DROPFILES = 0x00E0;
struct DROPFILES {
  ULONG cFiles;            // names in papszFiles, at least 1
  const PCSZ* papszFiles;  // NUL-terminated local file names, in the order dropped
};
constexpr ULONG WM_USER = 0x1000;

// Sources of WM_COMMAND and WM_HELP (second parameter, low 16 bits).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 0;

// Dialog results.
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;
constexpr ULONG DID_ERROR = 0xFFFF;

// ---------------------------------------------------------------- window classes
// Preregistered classes are named like the system's: "#n".
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";
inline constexpr PCSZ WC_SPINBUTTON = "#32";
inline constexpr PCSZ WC_CONTAINER = "#37";

// Window styles.
constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_PARENTCLIP = 0x08000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;

constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// Static control styles.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_GROUPBOX = 0x0005;
constexpr ULONG SS_ICON = 0x0003;
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_TOP = 0x0000;
constexpr ULONG DT_VCENTER = 0x0400;
constexpr ULONG DT_BOTTOM = 0x0800;
constexpr ULONG DT_WORDBREAK = 0x4000;

// Button styles.
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_DEFAULT = 0x0400;
constexpr ULONG BS_HELP = 0x0100;

// Entry field styles, messages and notifications.
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG ES_READONLY = 0x0040;
constexpr ULONG EM_QUERYCHANGED = 0x0140;
constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
constexpr USHORT EN_SETFOCUS = 0x0001;
constexpr USHORT EN_KILLFOCUS = 0x0002;
constexpr USHORT EN_CHANGE = 0x0004;

// List box styles and messages.
constexpr ULONG LS_MULTIPLESEL = 0x0001;
constexpr ULONG LS_OWNERDRAW = 0x0002;
constexpr ULONG LS_NOADJUSTPOS = 0x0004;
constexpr ULONG LS_HORZSCROLL = 0x0008;
constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
constexpr ULONG LM_INSERTITEM = 0x0161;
constexpr ULONG LM_SETTOPINDEX = 0x0162;
constexpr ULONG LM_DELETEITEM = 0x0163;
constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
constexpr ULONG LM_DELETEALL = 0x016E;
// The layer's own addition: reads an item of any length at any index. mp1 is
// the 32-bit item index, mp2 the address of an LBITEMTEXT. Copies at most
// cchBuffer - 1 characters and a terminating NUL; returns the count copied.
constexpr ULONG LM_QUERYLONGITEMTEXT = 0x0170;
struct LBITEMTEXT {
  std::size_t cchBuffer;
  char* pchBuffer;
};
// The layer's own list box messages for rows kept outside the box: mp1 a
// pm::RowSource* (null: none) whose rows the box shows before its own items;
// the source must outlive the box or be unset first. LM_ROWSCHANGED tells
// the box that the source's rows grew (mp1 0) or were replaced (mp1 1).
constexpr ULONG LM_SETROWSOURCE = 0x0171;
constexpr ULONG LM_ROWSCHANGED = 0x0172;
// Selection, in the layer's own form: rows in full width (mp1 carries a
// size_t), ROW_NONE for none. A box with LS_EXTENDEDSEL keeps any set of rows
// selected (Shift and Ctrl with the mouse or keys); any other box one row.
// LM_SELECTITEM (row, TRUE/FALSE): selects the row (in a single-selection box,
//   it alone) or deselects it; (ROW_NONE, FALSE) deselects every row. The row
//   becomes the cursor row, and a view shows it. -> TRUE; FALSE for a bad row.
// LM_SELECTRANGE (first, last): adds the rows first to last to the selection
//   (a single-selection box takes first alone); the cursor goes to last (first).
// LM_QUERYSELECTION (ROW_NONE or a row) -> the first selected row after it, or ROW_NONE.
// LM_QUERYCURSOR -> the cursor row: where the person or the program last
//   selected or moved to; ROW_NONE when there is none.
// LM_SETCURSOR (row): moves the cursor without changing the selection.
// LM_CENTERCURSOR: a view brings the cursor row to its middle (a jump to a
//   place, as against a step that only needs the row in view).
// LM_SETFOUNDTEXT (const char* or null): a view marks this text, in any case
//   of its letters, where the cursor row shows it (what Find found); the
//   next selection or cursor move takes the mark away.
// Rows replaced or deleted take the selection with them.
constexpr ULONG LS_EXTENDEDSEL = 0x0010;
constexpr size_t ROW_NONE = static_cast<size_t>(-1);
constexpr ULONG LM_SELECTITEM = 0x0164;
constexpr ULONG LM_QUERYSELECTION = 0x0165;
constexpr ULONG LM_SELECTRANGE = 0x0173;
constexpr ULONG LM_QUERYCURSOR = 0x0174;
constexpr ULONG LM_SETCURSOR = 0x0175;
constexpr ULONG LM_CENTERCURSOR = 0x0176;
constexpr ULONG LM_SETFOUNDTEXT = 0x0177;
// The layer's own side-by-side control: two files' lines in two panes that
// scroll as one, with an overview strip of where the changes lie.
// SBM_SETSOURCE (pm::PairSource* or null): the rows to show; the source must
//   outlive the control or be unset first.
// SBM_ROWSCHANGED (FALSE / TRUE): the rows grew, and the last rows shown
//   before may have changed; or TRUE: they were replaced.
// SBM_SETTOPROW (row) / SBM_QUERYTOPROW -> the row at the top of the panes.
// SBM_QUERYPAGEROWS -> the rows that fit in the panes.
// SBM_OVERVIEWCLICK (y, height): a click at y (0 at the top) on the overview
//   strip of that height: the row there comes to the middle of the panes and
//   is selected alone.
// SBM_GOTOPARTNER (row, side: 0 old, 1 new, -1 the old side if it can): the
//   other end of the moved line on that side of the row comes to the middle
//   of the panes and is selected alone; FALSE when the line was not moved.
// SBM_COPYARROW (row, side: 0 the arrow to the old side, 1 to the new side):
//   the arrow beside a change's first row was clicked: the row is selected
//   alone and the owner told by WM_CONTROL (id, SBN_COPYTOOLD or
//   SBN_COPYTONEW); FALSE when no change starts at the row.
// The LM_ selection messages work on its rows as on an extended-selection
// list box, and LM_QUERYITEMCOUNT counts them.
inline constexpr PCSZ WC_SIDEBYSIDE = "#sidebyside";
constexpr ULONG SBM_SETSOURCE = 0x01A0;
constexpr ULONG SBM_ROWSCHANGED = 0x01A1;
constexpr ULONG SBM_SETTOPROW = 0x01A2;
constexpr ULONG SBM_QUERYTOPROW = 0x01A3;
constexpr ULONG SBM_QUERYPAGEROWS = 0x01A4;
constexpr ULONG SBM_OVERVIEWCLICK = 0x01A5;
constexpr ULONG SBM_GOTOPARTNER = 0x01AC;
constexpr ULONG SBM_COPYARROW = 0x01AD;
constexpr USHORT SBN_COPYTOOLD = 1;
constexpr USHORT SBN_COPYTONEW = 2;
constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_ERROR = -3;
constexpr SHORT LIT_MEMERROR = -2;

// Spin button styles, messages and notifications.
constexpr ULONG SPBS_ALLCHARACTERS = 0x0000;
constexpr ULONG SPBS_NUMERICONLY = 0x0001;
constexpr ULONG SPBS_READONLY = 0x0002;
constexpr ULONG SPBS_MASTER = 0x0010;
constexpr ULONG SPBS_SERVANT = 0x0000;
constexpr ULONG SPBS_FASTSPIN = 0x0100;
constexpr ULONG SPBM_SPINUP = 0x0201;
constexpr ULONG SPBM_SPINDOWN = 0x0202;
constexpr ULONG SPBM_QUERYVALUE = 0x0205;
constexpr ULONG SPBM_SETLIMITS = 0x0207;
constexpr ULONG SPBM_SETCURRENTVALUE = 0x0208;
// SPBM_QUERYVALUE, second parameter (high 16 bits): take a valid typed entry
// over, always take it over (clamped to the limits), or leave the value alone.
constexpr USHORT SPBQ_UPDATEIFVALID = 0;
constexpr USHORT SPBQ_ALWAYSUPDATE = 1;
constexpr USHORT SPBQ_DONOTUPDATE = 3;
constexpr USHORT SPBN_CHANGE = 0x020D;

// Window positioning.
constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_MINIMIZE = 0x0400;
constexpr ULONG SWP_MAXIMIZE = 0x0800;
constexpr ULONG SWP_RESTORE = 0x1000;

// Presentation parameters.
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;
constexpr ULONG PP_FONTNAMESIZE = 15;

// Colours.
constexpr LONG CLR_BACKGROUND = 0;

// Message boxes.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_RETRYCANCEL = 0x0002;
constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_CANCEL = 0x0006;
constexpr ULONG MB_ENTER = 0x0007;
// Save, Discard and Cancel, for work that would otherwise be lost; Cancel is the default.
constexpr ULONG MB_SAVEDISCARDCANCEL = 0x0008;
constexpr ULONG MB_ICONQUESTION = 0x0010;
constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
constexpr ULONG MB_ICONASTERISK = 0x0030;
constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
constexpr ULONG MB_ICONHAND = 0x0040;
constexpr ULONG MB_ERROR = MB_ICONHAND;
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_ENTER = 9;
constexpr ULONG MBID_SAVE = 10;
constexpr ULONG MBID_DISCARD = 11;
constexpr ULONG MBID_ERROR = 0xFFFF;

// ---------------------------------------------------------------- anchor block and queue
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Posts to the user-interface thread's queue; callable from any thread.
// An LM_INSERTITEM carries its text by value: the queue copies it here, so the
// sender may reuse its buffer at once.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window procedure directly; user-interface thread only.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Waits for the next message; FALSE when it is WM_QUIT.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
// Takes the next message if there is one, without waiting.
BOOL WinPeekMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl);
constexpr ULONG PM_REMOVE = 1;
constexpr ULONG PM_NOREMOVE = 0;
MRESULT WinDispatchMsg(HAB hab, QMSG* pqmsg);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------- windows
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 6;
HWND WinQueryWindow(HWND hwnd, LONG cmd);
ULONG WinQueryWindowUShortId(HWND hwnd);
// Window words: every window has QWL_USER for its owner's use; a program class
// has further pointer-sized words at multiples of sizeof(PVOID) up to the
// cbWindowData it was registered with. A bad index or handle sets nothing and
// reads as null.
constexpr LONG QWL_USER = 0;
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 characters and a terminating NUL; returns the count copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, char* pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Copies the parameter's bytes (at most cbBuf); returns the number copied, 0 when unset.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs);

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);

// ---------------------------------------------------------------- timers
// Starts (or restarts with a new period) timer idTimer of a window: every
// dtTimeout milliseconds the window is posted WM_TIMER with the id in mp1.
// A timer has at most one WM_TIMER waiting in the queue, so a busy loop never
// finds a pile of them. Returns idTimer, 0 for a null handle or id.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---------------------------------------------------------------- dialogs and message boxes
// Loads dialog template idDlg of the program's resources, runs it modally in a
// nested loop that keeps dispatching posted messages, and returns the value
// given to WinDismissDlg.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// ---------------------------------------------------------------- profile
// Entries are raw byte records keyed by application and key name, kept in a
// per-user INI file ($VELDRIFT_PROFILE, else $XDG_CONFIG_HOME/veldrift/profile.ini).
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, ULONG* pulBufferMax);
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen);

// ---------------------------------------------------------------- threads
constexpr ULONG NO_ERROR = 0;
constexpr ULONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr ULONG ERROR_INVALID_PARAMETER = 87;
constexpr ULONG ERROR_INVALID_THREADID = 309;
constexpr ULONG ERROR_MAX_THRDS_REACHED = 164;
constexpr ULONG PRTYS_PROCESS = 0;
constexpr ULONG PRTYS_PROCESSTREE = 1;
constexpr ULONG PRTYS_THREAD = 2;
constexpr ULONG PRTYC_NOCHANGE = 0;
constexpr ULONG PRTYC_IDLETIME = 1;
constexpr ULONG PRTYC_REGULAR = 2;
constexpr ULONG CREATE_READY = 0;
constexpr ULONG CREATE_SUSPENDED = 1;
constexpr ULONG DCWW_WAIT = 0;
constexpr ULONG DCWW_NOWAIT = 1;

// Starts a real thread running pfn(param); the stack is at least the platform's minimum.
// *ptid holds the new id before pfn runs. With CREATE_SUSPENDED, pfn waits for DosResumeThread.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack);
APIRET DosResumeThread(TID tid);
// Idle-time class -> SCHED_IDLE, regular class -> SCHED_OTHER, for that one thread.
APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG PorTid);
APIRET DosSleep(ULONG msec);
// Waits for the thread *ptid to end (DCWW_WAIT) and releases it.
APIRET DosWaitThread(PTID ptid, ULONG option);

// ---------------------------------------------------------------- menus
constexpr ULONG MM_INSERTITEM = 0x0180;
constexpr ULONG MM_QUERYITEM = 0x0182;
constexpr ULONG MM_SETITEMTEXT = 0x018E;
constexpr ULONG MM_QUERYITEMATTR = 0x0191;
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
constexpr ULONG MM_ISITEMVALID = 0x0194;
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIA_HILITED = 0x8000;
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;
constexpr USHORT MIT_NONE = 0xFFFF;

// ---------------------------------------------------------------- keyboard
// An accelerator: a key (a character with AF_CHAR, a VK_* code with
// AF_VIRTUALKEY) and the shift keys held, translated into WM_COMMAND cmd
// (CMDSRC_ACCELERATOR) for the frame whose table holds it. Characters match
// without regard to case; the shift keys must match exactly.
struct ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
};
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_VIRTUALKEY = 0x0002;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;
constexpr USHORT VK_F1 = 0x20;  // VK_F2 to VK_F12 follow
constexpr USHORT VK_F3 = 0x22;
constexpr USHORT VK_F5 = 0x24;
constexpr USHORT VK_F8 = 0x27;
constexpr USHORT VK_F12 = 0x2B;
constexpr USHORT VK_LEFT = 0x14;
constexpr USHORT VK_RIGHT = 0x16;

// Sounds the warning: an action that could not be done (nothing further to go to).
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// ---------------------------------------------------------------- clipboard
// One clipboard for the desktop. The program opens it, empties it, puts its
// text (CF_TEXT: the address of a NUL-terminated text, which the clipboard
// copies) and closes it; the text is the desktop's once the clipboard is
// closed. Only one opener at a time: a second WinOpenClipbrd answers FALSE.
constexpr ULONG CF_TEXT = 1;
constexpr ULONG CFI_POINTER = 0x0400;
BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
BOOL WinSetClipbrdData(HAB hab, std::uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
// The text on the clipboard (valid until it is closed), or 0; only while open.
std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinCloseClipbrd(HAB hab);

// ---------------------------------------------------------------- frames
constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = 0x00000030;
constexpr ULONG FCF_VERTSCROLL = 0x00000040;
constexpr ULONG FCF_HORZSCROLL = 0x00000080;
constexpr ULONG FCF_DLGBORDER = 0x00000100;
constexpr ULONG FCF_BORDER = 0x00000200;
constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;
constexpr ULONG FCF_SYSMODAL = 0x00010000;
constexpr ULONG FS_ICON = 0x00000001;
constexpr ULONG FS_ACCELTABLE = 0x00000002;
constexpr ULONG FS_SHELLPOSITION = 0x00000004;
constexpr ULONG FS_TASKLIST = 0x00000008;
constexpr ULONG FS_NOBYTEALIGN = 0x00000010;
constexpr ULONG FS_NOMOVEWITHOWNER = 0x00000020;
constexpr ULONG FS_SYSMODAL = 0x00000040;
constexpr ULONG FS_DLGBORDER = 0x00000080;
constexpr ULONG FS_BORDER = 0x00000100;
constexpr ULONG FS_SCREENALIGN = 0x00000200;
constexpr ULONG FS_MOUSEALIGN = 0x00000400;
constexpr ULONG FS_SIZEBORDER = 0x00000800;
constexpr ULONG FID_SYSMENU = 0x8002;
constexpr ULONG FID_TITLEBAR = 0x8003;
constexpr ULONG FID_MENU = 0x8005;
constexpr ULONG FID_CLIENT = 0x8008;

// Creates a frame (class WC_FRAME, id idResources, text pszTitle), with FCF_MENU
// its menu from menu resource idResources (id FID_MENU), and, when
// pszClientClass names a class, its client (id FID_CLIENT), which receives
// WM_CREATE before this returns. The frame's size is always the client's.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);
// Creates the menu window of menu resource idMenu for a frame (owner and parent).
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
