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
// Dialog 200, the welcome box.
void add_welcome_dialog(pm::ResourceTable& table);

}  // namespace resources
