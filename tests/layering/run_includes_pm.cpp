// Built only by the layering test, which expects it not to build: run/
// does not see pm/.
#include "run/comparison.h"
#include "pm/pm.h"
