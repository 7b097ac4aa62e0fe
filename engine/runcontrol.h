// Comparison run control: starting, stopping and ending the comparison worker.
#pragma once

#include "pm/pm.h"

#include <atomic>

// The stop request, set by Stop and at shutdown, read by the worker.
extern std::atomic<ULONG> stop_requested;
// The running worker's thread id; 0 when none runs (the worker clears it at its end).
extern std::atomic<TID> ThreadID;

// Compare (307): loads both files, then shows the checksum dialog or starts the worker.
MRESULT run_compare(HWND hwnd);
// Stop (310): asks the running worker to stop.
MRESULT run_stop(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_COMPARE_DONE and UM_HEX_DONE: the controls come back.
MRESULT run_restore(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_OLDFILE_ERROR and UM_NEWFILE_ERROR: the open-error box.
MRESULT run_open_error(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// At the end of main: stops a worker that still runs and waits for its thread.
void run_shutdown();
