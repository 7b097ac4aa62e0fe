// Dialogs 1200 (Go to Offset) and 1300 (Find). Positions and sizes in dialog
// units from the lower-left corner.
#include "resources/resources.h"

namespace resources {
namespace {

// Without FS_SCREENALIGN the position in a template counts from the owner window, not from the
// screen.
constexpr ULONG kFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_BORDER;
// ES_AUTOSCROLL lets an entry run longer than the field is wide. WS_GROUP opens a group here, and
// the buttons after the field carry no WS_GROUP of their own.
constexpr ULONG kEntry = WS_VISIBLE | ES_LEFT | ES_MARGIN | ES_AUTOSCROLL | WS_GROUP | WS_TABSTOP;
constexpr ULONG kLeft = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP;
// BS_DEFAULT makes Enter press this button, so a dialog should use this style for one button only.
constexpr ULONG kDefaultButton = WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP;
constexpr ULONG kButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;

}  // namespace

// Each template is stored under its id and repeats that id as its first value, so a changed id
// must be changed in both places. The order of the controls is also the order in which Tab visits
// them.
void add_view_dialogs(pm::ResourceTable& table) {
  // Heights count upwards: buttons at 5, field at 26, label at 40. The buttons span 16 to 56, 62
  // to 112 and 124 to 164 of the width of 180.
  table.dialogs[1200] = pm::DlgTemplate{1200,
                                        "Go to Offset",
                                        40,
                                        40,
                                        180,
                                        62,
                                        kFrame,
                                        FCF_TITLEBAR | FCF_SYSMENU,
                                        {
                                            {WC_STATIC, "~Offset (hexadecimal):", 1202, 6, 40, 168, 10, kLeft},
                                            {WC_ENTRYFIELD, "", 1201, 8, 26, 164, 10, kEntry},
                                            {WC_BUTTON, "~Okay", 1203, 16, 5, 40, 14, kDefaultButton},
                                            // Shown over aligned rows only, where Okay reads Old File.
                                            {WC_BUTTON, "~New File", 1205, 62, 5, 50, 14, kButton},
                                            {WC_BUTTON, "Cancel", 1204, 124, 5, 40, 14, kButton},
                                        }};
  // The field ends at 8 + 204 = 212 of 220, so a new width must be carried into the label and the
  // field as well.
  table.dialogs[1300] = pm::DlgTemplate{1300,
                                        "Find",
                                        40,
                                        40,
                                        220,
                                        62,
                                        kFrame,
                                        FCF_TITLEBAR | FCF_SYSMENU,
                                        {
                                            {WC_STATIC, "Find ~what (any case):", 1302, 6, 40, 208, 10, kLeft},
                                            {WC_ENTRYFIELD, "", 1301, 8, 26, 204, 10, kEntry},
                                            {WC_BUTTON, "~Okay", 1303, 16, 5, 40, 14, kDefaultButton},
                                            {WC_BUTTON, "Cancel", 1304, 78, 5, 40, 14, kButton},
                                        }};
}

}  // namespace resources
