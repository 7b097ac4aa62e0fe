// The option flags, the two file-name buffers and the 40-byte settings record
// through which the flags persist in the user profile.
#pragma once

#include "pm/pm.h"

extern ULONG ignore_leading;
extern ULONG ignore_trailing;
extern ULONG ignore_blanklines;
extern ULONG asciishowalldata;
extern ULONG hexshowalldata;
extern ULONG do_ascii_compare;
extern ULONG do_hex_compare;
extern ULONG do_checksum_compare;
extern USHORT tab_cnt;
extern USHORT hexdisp_cnt;
extern ULONG speed_ch;

constexpr ULONG slow_speed_ch = PRTYC_IDLETIME;
constexpr ULONG regular_speed_ch = PRTYC_REGULAR;

constexpr size_t kFileNameBufferSize = 260;
extern char sz_OldFileName_EF[kFileNameBufferSize];
extern char sz_NewFileName_EF[kFileNameBufferSize];

constexpr ULONG kOptionsSize = 40;
extern BYTE OPTIONS[kOptionsSize];
extern ULONG ulBufferMax;

// Reads the profile entry VELDRIFT/OPTIONS into the flags; defaults stay when there is none.
void load_settings();
// Writes the flags to the profile entry.
void save_settings();
// Puts every flag back to its default, empties both names and zeroes OPTIONS
// (the state at process start). For tests and batch mode.
void reset_settings();
