// The result views read the result store: the text list box and the hex
// container show its rows through row sources, formatted only when drawn.
#pragma once

#include "engine/resultstore.h"
#include "pm/pm.h"
#include "pm/rowsource.h"
#include "shell/rowsources.h"

#include <string_view>

struct Program;

// Sets the row sources of the result views; once, after they are created.
void attach_result_views(Program& program);
