// The program's resources (module 0): menus, dialog templates, help tables.
#pragma once

#include "pm/resource.h"

namespace resources {

// Each resource file adds its templates to the table.
void add_dialog_templates(pm::ResourceTable& table);
// Template 600: the checksum dialog.
void add_checksum_dialog(pm::ResourceTable& table);
void add_help_tables(pm::ResourceTable& table);
// Dialogs 500 and 1100, the tab-width and hex refresh-rate settings.
void add_setting_dialogs(pm::ResourceTable& table);
// Menu 300.
void add_menus(pm::ResourceTable& table);
// Accelerator table 300, the keys of the main window's commands.
void add_accelerators(pm::ResourceTable& table);
// Dialogs 1200 and 1300: Go to Offset and Find.
void add_view_dialogs(pm::ResourceTable& table);
// Dialog 200, the welcome box.
void add_welcome_dialog(pm::ResourceTable& table);
// Icon 300.
void add_icons(pm::ResourceTable& table);

}  // namespace resources
