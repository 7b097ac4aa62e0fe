// Dialog template 600: the two checksums, one above the other, and above them
// each file's SHA-256 with a line that says whether the files are identical.
#include "shell/checksum_dialog.h"
#include "resources/resources.h"

namespace resources {

// A larger y stands higher, so from the top come the SHA-256 rows at 114 and 98, the verdict at
// 82, the checksums at 66 and 48, and the button at 17. In both pairs the old file is above the
// new one.
void add_checksum_dialog(pm::ResourceTable& table) {
  constexpr ULONG field = WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_CENTER | ES_MARGIN | ES_AUTOSCROLL;
  // Right-aligned so that the captions end just before the fields: they stop at 8 + 55 = 63 or 2 +
  // 64 = 66, and the fields begin at 71. The wide ones end at 71 + 384 = 455, inside the width of
  // 460.
  constexpr ULONG label = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_RIGHT | DT_VCENTER;
  table.dialogs[DLG_CHECKSUM] = pm::DlgTemplate{
      DLG_CHECKSUM,
      "Checksum",
      12,
      6,
      460,
      132,
      WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_BORDER | FS_MOUSEALIGN,
      FCF_TITLEBAR | FCF_SYSMENU,
      {
          {WC_BUTTON, "Okay", DID_CHECKSUM_OKAY, 45, 17, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
          {WC_ENTRYFIELD, "", EF_CHECKSUM_OLD, 71, 66, 73, 8, field},
          {WC_ENTRYFIELD, "", EF_CHECKSUM_NEW, 71, 48, 73, 8, field},
          {WC_STATIC, "Old File: ", ST_CHECKSUM_OLD, 8, 66, 55, 8, label},
          {WC_STATIC, "New File: ", ST_CHECKSUM_NEW, 8, 48, 55, 8, label},
          {WC_STATIC, "Old SHA-256: ", ST_CHECKSUM_OLD_SHA256, 2, 114, 64, 8, label},
          {WC_ENTRYFIELD, "", EF_CHECKSUM_OLD_SHA256, 71, 114, 384, 8, field},
          {WC_STATIC, "New SHA-256: ", ST_CHECKSUM_NEW_SHA256, 2, 98, 64, 8, label},
          {WC_ENTRYFIELD, "", EF_CHECKSUM_NEW_SHA256, 71, 98, 384, 8, field},
          {WC_STATIC, "", ST_CHECKSUM_VERDICT, 8, 82, 444, 8, WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER},
      }};
}

}  // namespace resources
