// Built only by the layering test, which expects it not to build: batch mode
// does not see pm/.
#include "app/batch.h"
#include "pm/pm.h"
