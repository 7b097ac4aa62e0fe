// Comparison run control: starting, stopping and ending the comparison worker.
#pragma once

#include "pm/pm.h"

#include <atomic>

// The stop request, set by Stop and at shutdown, read by the worker.
extern std::atomic<ULONG> stop_requested;
// The running worker's thread id; 0 when none runs (the worker clears it at its end).
extern std::atomic<TID> ThreadID;
