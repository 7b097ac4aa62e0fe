// The main window's record: its child window ids, handles, layout state and
// the records of its standard dialogs.
#pragma once

#include "pm/container.h"
#include "pm/gpi.h"
#include "pm/help.h"
#include "pm/pm.h"
#include "pm/stddlg.h"

// Child window ids.
constexpr ULONG ID_OLDFILE_EF = 103;
constexpr ULONG ID_NEWFILE_EF = 104;
constexpr ULONG ID_RESULT_LB = 107;
constexpr ULONG ID_RESULT_CONTAINER = 120;
constexpr ULONG ID_RESULT_SIDEBYSIDE = 121;
constexpr ULONG ID_OLDFILE_GB = 340;
constexpr ULONG ID_NEWFILE_GB = 341;

// The main window's state: its handles, layout scratch, the menu's state, the
// result container's columns, the help instance and the standard dialogs' records.
struct MainWindow {
  HAB hab = 0;
  HMQ hmq = 0;
  // The target of every user message: the client while it is being created, the frame after.
  HWND hwndmain = 0;
  HWND hwndCl = 0;
  HWND hwnd_oldgb = 0;
  HWND hwnd_newgb = 0;
  HWND hwnd_oldef = 0;
  HWND hwnd_newef = 0;
  HWND hwnd_lb = 0;
  HWND hwnd_container = 0;
  // The side-by-side panes, shown instead of the list box when chosen for a text result.
  HWND hwnd_sbs = 0;
  HWND hwnd_status = 0;

  // The client size from the last WM_SIZE, and scratch for vertical positions.
  SHORT cxClient = 0;
  SHORT cyClient = 0;
  SHORT ypos = 0;
  HPS hpsScreen = 0;

  // The menu window learned from the last WM_MENUSELECT; every menu operation goes to it.
  HWND hwndMenu = 0;
  // 1 once the check marks have been set from the flags.
  ULONG optionset = 0;
  // The whole first parameter of the last WM_COMMAND.
  ULONG what_file_dlg = 0;

  // The hex result container's settings and columns.
  CNRINFO cnrinfo{};
  PFIELDINFO pFieldInfo = nullptr;
  PFIELDINFO pFieldInfoHead = nullptr;
  FIELDINFOINSERT FieldInsertInfo{};

  HWND hwndHelp = 0;
  HELPINIT helpinit{};
  // The file dialogs' one record, prepared once at start-up.
  FILEDLG pfdFiledlg{};

  // The font dialog's state, used by command 309 only.
  FONTMETRICS fm{};
  char szFamilyname[260] = "";
  FONTDLG pfdFontdlg{};
  HWND hwndFontDlg = 0;
  char fontname[260] = "";

  // Set while the user is told that a typed name was not taken: the box may take
  // the focus from the entry field, and that loss of focus must not tell again.
  bool telling_refused_name = false;
  // Whether the next file dropped on the window (not on a field) fills New File.
  bool drop_fills_new = false;
};

