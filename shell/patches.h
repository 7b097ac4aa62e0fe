// The window's patches: File > Save Differences As writes the last text
// comparison as a unified diff to a file the person names; View > Copy as
// Patch puts the hunks of the selected changes on the clipboard. Both are
// written by the run floor (run/unified.h) from the result store.
#pragma once

#include "pm/pm.h"

#include <string>

struct Program;

inline constexpr PCSZ pszSaveDifferencesTitle = "Save Differences As";
inline constexpr PCSZ pszCopyAsPatchTitle = "Copy as Patch";

// What the last text run's patch is written with: its names as given and
// whether hunks of changes it left unreported (ignored blank lines or
// matching lines) are left out. Set when a text run ends.
struct PatchSource {
  std::string old_name, new_name;
  bool leave_out_unreported = false;
};

// Both items greyed unless a text comparison has run to its end and none runs.
void patch_items_enable(Program& program);
// The end of a text run: its names and options for its patch.
void patch_source_of_run(Program& program);

// Command 330.
MRESULT save_differences(Program& program);
// Command 428.
MRESULT copy_as_patch(Program& program);
