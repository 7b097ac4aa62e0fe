// Dialogs 500 (tab width), 1100 (hex refresh rate) and 1400 (patterns of
// lines to ignore). Positions and sizes in
// dialog units from the lower-left corner.
#include "resources/resources.h"

namespace resources {
namespace {

// Common to the three dialogs here; dialog 500 adds FS_MOUSEALIGN, which places it relative to the
// mouse pointer.
constexpr ULONG kFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_BORDER;
// SPBS_MASTER gives the spin button its own number field, and SPBS_NUMERICONLY limits typing to
// digits.
constexpr ULONG kSpin = WS_VISIBLE | SPBS_NUMERICONLY | SPBS_MASTER | SPBS_FASTSPIN | WS_GROUP | WS_TABSTOP;
constexpr ULONG kCentred = WS_VISIBLE | SS_TEXT | DT_CENTER | WS_GROUP;
constexpr ULONG kLeft = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP;
// For Okay alone: a dialog has one default button, the one Enter presses.
constexpr ULONG kDefaultButton = WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP;
constexpr ULONG kButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
// WS_TABSTOP lets Tab stop at each field, and WS_GROUP makes each field a group of its own.
constexpr ULONG kEntry = WS_VISIBLE | ES_LEFT | ES_MARGIN | ES_AUTOSCROLL | WS_GROUP | WS_TABSTOP;

// Dialog 1400: the patterns of Ignore Matching Lines, one to an entry field.
void add_ignore_matching_dialog(pm::ResourceTable& table) {
  // The four fields have consecutive ids, 1401 to 1404, from top to bottom. They are 10 high and
  // 14 apart (76, 62, 48, 34), which leaves a gap of 4.
  table.dialogs[1400] = pm::DlgTemplate{
      1400,
      "Ignore Matching Lines",
      40,
      30,
      230,
      118,
      kFrame,
      FCF_TITLEBAR | FCF_SYSMENU,
      {
          {WC_STATIC, "Changes whose lines all match one of these", 1408, 6, 100, 218, 10, kLeft},
          {WC_STATIC, "~regular expressions are not reported:", 1409, 6, 90, 218, 10, kLeft},
          {WC_ENTRYFIELD, "", 1401, 8, 76, 214, 10, kEntry},
          {WC_ENTRYFIELD, "", 1402, 8, 62, 214, 10, kEntry},
          {WC_ENTRYFIELD, "", 1403, 8, 48, 214, 10, kEntry},
          {WC_ENTRYFIELD, "", 1404, 8, 34, 214, 10, kEntry},
          {WC_BUTTON, "~Okay", 1406, 16, 8, 40, 14, kDefaultButton},
          {WC_BUTTON, "Cancel", 1407, 78, 8, 40, 14, kButton},
      }};
}

}  // namespace

// Adds dialogs 1400, 500 and 1100. Each is stored under its own number, so their order does not
// matter.
void add_setting_dialogs(pm::ResourceTable& table) {
  add_ignore_matching_dialog(table);
  // The caption ends where the spin button begins, 3 + 108 = 111. Texts 503 and 504 are two halves
  // of one sentence, so the one at y 49 must stay above the one at 37.
  table.dialogs[500] = pm::DlgTemplate{500,
                                       "Translate Tabs To Spaces",
                                       12,
                                       28,
                                       148,
                                       62,
                                       kFrame | FS_MOUSEALIGN,
                                       FCF_TITLEBAR | FCF_SYSMENU,
                                       {
                                           {WC_SPINBUTTON, "", 501, 111, 23, 26, 12, kSpin},
                                           {WC_STATIC, "Expand Tab To Spaces", 502, 3, 23, 108, 12, kCentred},
                                           {WC_STATIC, "When set to zero tabs are", 503, 13, 49, 123, 8, kCentred},
                                           {WC_STATIC, "not translated to spaces.", 504, 13, 37, 123, 8, kCentred},
                                           {WC_BUTTON, "~Okay", 505, 16, 5, 40, 14, kDefaultButton},
                                           {WC_BUTTON, "Cancel", 506, 78, 5, 40, 14, kButton},
                                       }};
  // The explanation is one text cut into four lines, 12 units apart, at y 75, 63, 51 and 39;
  // reading order follows y, that is 503, 903, 904, 1101. Id 503 also occurs in dialog 500, which
  // is no clash, as ids count within one dialog. Okay is 1003 and Cancel 1002 here, so Okay has
  // the higher id, unlike 505 and 506 in dialog 500.
  table.dialogs[1100] = pm::DlgTemplate{
      1100,
      "Hex Display Refresh Rate",
      89,
      -3,
      185,
      94,
      kFrame,
      FCF_TITLEBAR | FCF_SYSMENU,
      {
          {WC_SPINBUTTON, "", 905, 15, 28, 61, 12, kSpin},
          {WC_STATIC, "This allows you to change how often the", 503, 3, 75, 172, 12, kLeft},
          {WC_BUTTON, "~Okay", 1003, 15, 9, 40, 14, kDefaultButton},
          {WC_BUTTON, "Cancel", 1002, 75, 9, 40, 14, kButton},
          {WC_STATIC, "hex compare line are displayed. This ", 903, 3, 63, 172, 12, kLeft},
          {WC_STATIC, "controls the bounciness of the display,", 904, 3, 51, 172, 12, kLeft},
          {WC_STATIC, "but slows done the ability to stop it.", 1101, 3, 39, 172, 12, kLeft},
      }};
}

}  // namespace resources
