#include "engine/runcontrol.h"

#include "engine/checksum.h"
#include "engine/hexcompare.h"
#include "engine/loadfile.h"
#include "engine/textcompare.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

std::atomic<ULONG> stop_requested{0};
std::atomic<TID> ThreadID{0};

namespace {

// The last worker started, kept apart from ThreadID (which the worker clears)
// so that its thread can be waited for once it has ended.
TID last_worker = 0;

constexpr ULONG kTextStack = 16384;
constexpr ULONG kHexStack = 4096;
constexpr ULONG kOpenErrorStyle = MB_CANCEL | MB_ICONEXCLAMATION;

void join_last_worker() {
  if (!last_worker) return;
  DosWaitThread(&last_worker, DCWW_WAIT);
  last_worker = 0;
}

// The controls of a running comparison, in the order they change at its start.
void controls_running() {
  disable_item(IDM_STOP, FALSE);
  for (USHORT id : {IDM_OPTIONS, IDM_OLD, IDM_NEW, IDM_REFRESH, IDM_COMPARE, IDM_PRINT}) disable_item(id, TRUE);
  WinEnableWindow(hwnd_oldef, FALSE);
  WinEnableWindow(hwnd_newef, FALSE);
}

void controls_idle() {
  WinEnableWindow(hwnd_oldef, TRUE);
  WinEnableWindow(hwnd_newef, TRUE);
  for (USHORT id : {IDM_OPTIONS, IDM_OLD, IDM_NEW, IDM_REFRESH, IDM_COMPARE, IDM_PRINT}) disable_item(id, FALSE);
  disable_item(IDM_STOP, TRUE);
}

}  // namespace

// The worker is created suspended, so that ThreadID (which the worker clears at
// its end) and its priority class are set before it runs. A worker that cannot
// be created leaves every control as it was and the images released.
MRESULT run_compare(HWND) {
  if (loadfile() == -1) return 0;
  if (do_checksum_compare) {
    WinDlgBox(HWND_DESKTOP, hwndmain, dlgproc_checksum_dlg, 0, DLG_CHECKSUM, nullptr);
    return 0;
  }
  join_last_worker();
  TID tid = 0;
  APIRET rc = do_hex_compare ? DosCreateThread(&tid, hexcompare, 0, CREATE_SUSPENDED, kHexStack)
                             : DosCreateThread(&tid, compare, 0, CREATE_SUSPENDED, kTextStack);
  if (rc != NO_ERROR) {
    release_images();
    WinMessageBox(HWND_DESKTOP, hwndmain,
                  "The comparison could not be started: the system has no thread to give it. "
                  "Close other programs and try again.",
                  "Compare Error", 0, MB_OK | MB_ERROR);
    return 0;
  }
  controls_running();
  stop_requested = 0;
  ThreadID = tid;
  last_worker = tid;
  DosSetPriority(PRTYS_THREAD, speed_ch, 0, ThreadID);
  DosResumeThread(tid);
  return 0;
}

MRESULT run_stop(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  stop_requested = 1;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_restore(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  controls_idle();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT run_open_error(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_OLDFILE_ERROR)
    WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Unable to open Old File", "Old File Error", 0, kOpenErrorStyle);
  else
    WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Unable to open New File", "New File Error", 0, kOpenErrorStyle);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void run_shutdown() {
  if (!last_worker) return;
  stop_requested = 1;
  join_last_worker();
}
