/*
 * Builds the resource table once, on the first call, by having each add function put in its share;
 * later calls return the same constant table.
 */
#include "resources/resources.h"

const pm::ResourceTable& program_resources() {
  static const pm::ResourceTable table = [] {
    pm::ResourceTable t;
    resources::add_dialog_templates(t);
    resources::add_checksum_dialog(t);
    resources::add_help_tables(t);
    resources::add_setting_dialogs(t);
    resources::add_menus(t);
    resources::add_accelerators(t);
    resources::add_view_dialogs(t);
    resources::add_welcome_dialog(t);
    resources::add_icons(t);
    return t;
  }();
  return table;
}
