#include "engine/runcontrol.h"

std::atomic<ULONG> stop_requested{0};
std::atomic<TID> ThreadID{0};
