// Dialog 200: the welcome box. Positions and sizes in dialog units from the lower-left corner.
#include "resources/resources.h"

namespace resources {

void add_welcome_dialog(pm::ResourceTable& table) {
  table.dialogs[200] = pm::DlgTemplate{
      200,
      "Welcome to Veldrift",
      68,
      -8,
      266,
      191,
      WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_BORDER | FS_SCREENALIGN,
      FCF_TITLEBAR | FCF_SYSMENU,
      {
          {WC_STATIC, "Version 1.61", 207, 8, 36, 257, 8, WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER},
          {WC_BUTTON, "Continue", 208, 92, 21, 86, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
      }};
}

}  // namespace resources
