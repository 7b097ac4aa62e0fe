// Built only by the layering test, which expects it not to build: the engine
// sees no floor above it.
#include "engine/resultstore.h"
#include "shell/settings.h"
