// Records of the standard dialogs.
#pragma once

#include "pm/pm.h"

constexpr ULONG FDS_CENTER = 0x00000001;
constexpr ULONG FDS_HELPBUTTON = 0x00000004;
constexpr ULONG FDS_APPLYBUTTON = 0x00000008;
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
constexpr ULONG FDS_MULTIPLESEL = 0x00000400;

constexpr size_t CCHMAXPATH = 260;

// The file dialog's record: what the caller asks for and what comes back.
struct FILEDLG {
  ULONG cbSize;
  ULONG fl;  // FDS_*
  ULONG ulUser;
  LONG lReturn;  // DID_OK when a file was accepted
  LONG lSRC;
  PCSZ pszTitle;
  PCSZ pszOKButton;
  PFNWP pfnDlgProc;
  PCSZ pszIType;
  PSZ* papszITypeList;
  PCSZ pszIDrive;
  PSZ* papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];  // in: the initial name or pattern; out: the file chosen
  PSZ* papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
};
using PFILEDLG = FILEDLG*;
