// Built only by the layering test, which expects it not to build: run/
// does not see shell/.
#include "run/comparison.h"
#include "shell/settings.h"
