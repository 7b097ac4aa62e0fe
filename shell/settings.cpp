// PROVISIONAL: the option flags and name buffers only, so that the hex and
// checksum modules link before the settings module lands. The settings
// module's own file replaces this one whole.
#include "shell/settings.h"

ULONG ignore_leading = 0;
ULONG ignore_trailing = 0;
ULONG ignore_blanklines = 0;
ULONG asciishowalldata = 0;
ULONG hexshowalldata = 0;
ULONG do_ascii_compare = 1;
ULONG do_hex_compare = 0;
ULONG do_checksum_compare = 0;
USHORT tab_cnt = 0;
USHORT hexdisp_cnt = 10;
ULONG speed_ch = regular_speed_ch;
char sz_OldFileName_EF[kFileNameBufferSize] = {};
char sz_NewFileName_EF[kFileNameBufferSize] = {};
BYTE OPTIONS[kOptionsSize] = {};
ULONG ulBufferMax = kOptionsSize;
