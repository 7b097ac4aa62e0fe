// Built only by the layering test, which expects it not to build: print/
// does not see shell/.
#include "print/print.h"
#include "shell/program.h"
