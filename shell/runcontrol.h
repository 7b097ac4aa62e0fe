// Comparison run control: Compare opens both files and starts the worker that
// reads and compares them; Stop asks it to stop; its end message brings the
// controls back. The results go to the result store, which the views show.
#pragma once

#include "pm/container.h"
#include "pm/pm.h"
#include "shell/results.h"

#include <atomic>
#include <memory>
#include <string>

struct MainWindow;
struct Program;

// The running worker's thread id; 0 when none runs.
TID running_worker(const Results& results);

// Compare (307): opens both files and starts the worker.
MRESULT run_compare(Program& program, HWND hwnd);
// Starts the run of a request made: the files opened, the worker started.
// False when it could not start (the reason told); true once it has, though
// it may have ended already.
bool run_request(Program& program, const ::run::Request& request);
// Empties the text results and the views that show them.
void run_clear_text_results(Program& program);
// Stop (310): asks the running worker to stop.
MRESULT run_stop(Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_COMPARE_DONE and UM_HEX_DONE: the last results are shown, the controls
// come back; after a checksum run its dialog shows both sums.
MRESULT run_restore(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_RESULTS: the view shows what has been handed over.
MRESULT run_results(Program& program, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_OLDFILE_ERROR and UM_NEWFILE_ERROR: the box that says which file and why.
MRESULT run_open_error(const Results& results, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// UM_NO_MEMORY: the box that says the run stopped for want of memory.
MRESULT run_no_memory(const MainWindow& window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// At the end of main: stops a worker that still runs and waits for its thread.
void run_shutdown(Results& results);
