// Menu 300: the main window's menu bar with its pull-downs and cascades.
#include "resources/resources.h"

namespace resources {
namespace {

using pm::MenuItemTemplate;

// Ascii Options, Hex Options and Speed all share this value, so none of them can be told apart by
// id; the pull-downs of the menu bar have ids of their own.
constexpr USHORT kNoId = MIT_NONE;  // cascades carry no id

// Without attr the item starts enabled and unchecked. A tilde in the text marks the next character
// as the mnemonic, as the x in "E~xit".
MenuItemTemplate item(PCSZ text, USHORT id, USHORT attr = 0) { return {text, id, MIS_TEXT, attr, {}}; }
// Has no text but does have an id. The separators use 351 to 358 and 438 to 439, so a new one
// needs a number that neither they nor the commands use.
MenuItemTemplate separator(USHORT id) { return {nullptr, id, MIS_SEPARATOR, 0, {}}; }
// Takes the items by value and moves them into the template. An item may itself come from
// submenu(), which is how a cascade is nested inside a pull-down.
MenuItemTemplate submenu(PCSZ text, USHORT id, std::vector<MenuItemTemplate> items) {
  return {text, id, static_cast<USHORT>(MIS_TEXT | MIS_SUBMENU), 0, std::move(items)};
}

}  // namespace

// The ids link the menu to the other tables: Compare is 307 here, is the command of F5 in
// add_accelerators, and leads to panel 907 in help subtable 810. Renumbering an item means
// changing it in those places too. The item texts do not name the shortcut keys, so a changed key
// needs no change here.
void add_menus(pm::ResourceTable& table) {
  // The attributes are only the starting state: Stop, Print and Undo, among others, begin
  // disabled, while Ascii Text and Regular begin checked. "Show all data" occurs twice with
  // separate ids, 313 under Ascii Options and 308 under Hex Options, so the two settings must not
  // be mixed up.
  table.menus[300] = pm::MenuTemplate{
      300,
      {
          submenu("~File", 301,
                  {
                      item("~Old...", 302),
                      item("~New...", 303),
                      separator(351),
                      item("~Compare", 307),
                      item("~Stop", 310, MIA_DISABLED),
                      separator(352),
                      item("~Refresh", 304, MIA_DISABLED),
                      item("~Print", 305, MIA_DISABLED),
                      item("Save ~Differences As...", 330, MIA_DISABLED),
                      separator(353),
                      item("E~xit", 306),
                  }),
          submenu("~Edit", 430,
                  {
                      item("Copy to ~Right", 431, MIA_DISABLED),
                      item("Copy to ~Left", 432, MIA_DISABLED),
                      separator(438),
                      item("~Undo", 433, MIA_DISABLED),
                      item("~Redo", 434, MIA_DISABLED),
                      separator(439),
                      item("~Save", 435, MIA_DISABLED),
                      item("Save ~Old File", 436, MIA_DISABLED),
                      item("Save ~New File", 437, MIA_DISABLED),
                  }),
          submenu("~Type", 400,
                  {
                      item("~Ascii Text", 401, MIA_CHECKED),
                      item("~Hex", 403),
                      item("~Checksum", 404),
                  }),
          submenu("~Options", 410,
                  {
                      submenu("~Ascii Options", kNoId,
                              {
                                  item("~Show all data", 313),
                                  item("Ignore ~Leading Spaces", 411),
                                  item("Ignore ~Trailing Spaces", 412),
                                  item("Ignore ~Blank Lines", 414),
                                  item("~Fewest Changes", 416),
                                  item("T~ranslate Tabs...", 413),
                                  separator(358),
                                  item("Ignore ~All White Space", 441),
                                  item("Ignore White Space ~Changes", 442),
                                  item("~Ignore Case", 443),
                                  item("Ignore Line ~Ends", 444),
                                  item("Ignore ~Matching Lines...", 445),
                              }),
                      submenu("~Hex Options", kNoId,
                              {
                                  item("~Show all data", 308),
                                  item("Hex ~Refresh Rate", 415),
                                  item("A~lign Inserted Bytes", 418),
                              }),
                      item("Compare at ~Start", 417),
                      item("~Fonts...", 309),
                      submenu("~Speed", kNoId,
                              {
                                  item("~Regular", 311, MIA_CHECKED),
                                  item("~Slow", 312),
                              }),
                  }),
          submenu("~View", 420,
                  {
                      item("~Next Difference", 421),
                      item("~Previous Difference", 422),
                      separator(355),
                      item("~Go to Offset...", 423),
                      item("~Find...", 424),
                      item("Find ~Again", 425),
                      separator(356),
                      item("~Copy", 426),
                      item("Copy as Pa~tch", 428, MIA_DISABLED),
                      separator(357),
                      item("~Side by Side", 427),
                  }),
          submenu("~Help", 320,
                  {
                      item("~Help for help...", 321),
                      item("Help ~index...", 324),
                      separator(354),
                      item("~About...", 325),
                  }),
      }};
}

// The keys of File > Compare and of the Edit and View menus' commands, for the main frame (300).
void add_accelerators(pm::ResourceTable& table) {
  // Each entry holds flags, a key and the id of the menu command it sends, so a key and its menu
  // item arrive as the same command. Function and arrow keys are virtual keys, letters are
  // characters with Control. F8 and Shift+F8 differ only in AF_SHIFT: the first sends 421, Next
  // Difference, the second 422, Previous Difference.
  table.accelTables[300] = {
      {AF_VIRTUALKEY, VK_F5, 307},
      {AF_VIRTUALKEY, VK_F8, 421},
      {AF_VIRTUALKEY | AF_SHIFT, VK_F8, 422},
      {AF_CHAR | AF_CONTROL, 'G', 423},
      {AF_CHAR | AF_CONTROL, 'F', 424},
      {AF_VIRTUALKEY, VK_F3, 425},
      {AF_CHAR | AF_CONTROL, 'C', 426},
      {AF_CHAR | AF_CONTROL, 'B', 427},
      {AF_VIRTUALKEY | AF_ALT, VK_RIGHT, 431},
      {AF_VIRTUALKEY | AF_ALT, VK_LEFT, 432},
      {AF_CHAR | AF_CONTROL, 'Z', 433},
      {AF_CHAR | AF_CONTROL, 'Y', 434},
      {AF_CHAR | AF_CONTROL, 'S', 435},
  };
}

}  // namespace resources
