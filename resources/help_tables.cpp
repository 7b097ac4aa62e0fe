// Help tables: help table 800 names, for each window, the subtable of its menu
// items and controls and the panel of its extended help; the subtables map
// items to panels. Items without an entry get the window's extended help.
#include "resources/resources.h"

namespace resources {

void add_help_tables(pm::ResourceTable& table) {
  table.helpTables[800] = {
      {300, 810, 322},  // the main frame window
      {100, 820, 322},
  };
  table.helpSubTables[810] = {
      {302, 902},   // File > Old...
      {303, 903},   // File > New...
      {307, 907},   // File > Compare
      {305, 905},   // File > Print
      {304, 904},   // File > Refresh
      {306, 906},   // File > Exit
      {330, 930},   // File > Save Differences As...
      {103, 703},   // old-file entry field
      {104, 704},   // new-file entry field
      {107, 707},   // text result list box
      {411, 1011},  // Ignore Leading Spaces
      {412, 1012},  // Ignore Trailing Spaces
      {413, 1013},  // Translate Tabs...
      {414, 1014},  // Ignore Blank Lines
      {416, 1016},  // Fewest Changes
      {417, 1017},  // Compare at Start
      {308, 908},   // Hex Options > Show all data
      {418, 1018},  // Align Inserted Bytes
      {313, 1015},  // Ascii Options > Show all data
      {421, 921},   // View > Next Difference
      {422, 922},   // View > Previous Difference
      {423, 923},   // View > Go to Offset...
      {424, 924},   // View > Find...
      {425, 925},   // View > Find Again
      {426, 926},   // View > Copy
      {427, 927},   // View > Side by Side
      {428, 1028},  // View > Copy as Patch
      {121, 927},   // side-by-side result panes
      {441, 1041},  // Ignore All White Space
      {442, 1041},  // Ignore White Space Changes
      {443, 1041},  // Ignore Case
      {444, 1041},  // Ignore Line Ends
      {445, 1045},  // Ignore Matching Lines...
      {431, 1031},  // Edit > Copy to Right
      {432, 1031},  // Edit > Copy to Left
      {433, 1033},  // Edit > Undo
      {434, 1033},  // Edit > Redo
      {435, 1035},  // Edit > Save
      {436, 1035},  // Edit > Save Old File
      {437, 1035},  // Edit > Save New File
  };
  table.helpSubTables[820] = {};
}

}  // namespace resources
