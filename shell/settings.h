// The option flags, the two file-name buffers and the 40-byte settings record
// through which the flags persist in the user profile.
#pragma once

#include "pm/pm.h"

#include <string>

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
// Fewest Changes: text lines matched by a shortest edit script. Kept under
// its own key beside the 40-byte record, which stays as it is.
extern ULONG fewest_changes;

constexpr ULONG slow_speed_ch = PRTYC_IDLETIME;
constexpr ULONG regular_speed_ch = PRTYC_REGULAR;

// The ranges the tab-width and hex-refresh-rate dialogs allow, and the defaults.
constexpr USHORT kTabCntMax = 10;
constexpr USHORT kTabCntDefault = 0;
constexpr USHORT kHexDispCntMin = 1;
constexpr USHORT kHexDispCntMax = 1000;
constexpr USHORT kHexDispCntDefault = 10;

constexpr size_t kFileNameBufferSize = 260;
extern char sz_OldFileName_EF[kFileNameBufferSize];
extern char sz_NewFileName_EF[kFileNameBufferSize];

constexpr ULONG kOptionsSize = 40;
extern BYTE OPTIONS[kOptionsSize];
extern ULONG ulBufferMax;

// Reads the profile entry VELDRIFT/OPTIONS into the flags, each made the
// nearest sound setting; defaults stay when there is none. When the profile
// cannot be kept (no home folder is known, or its file is not a regular file)
// the user is told, and the settings are neither read nor saved in this run.
void load_settings();
// Writes the flags, made sound, to the profile entry. False, with the reason
// in why, when they could not be written. Nothing is written, and the result
// is true, when load_settings found that the profile cannot be kept.
bool save_settings(std::string* why = nullptr);
// Tells the user that the settings were not written, and why.
void tell_settings_not_written(HWND owner, const std::string& why);
// Puts every flag that is out of range to the nearest sound setting: a boolean
// that is not 0 reads as 1; of the type flags exactly one stays set, the first
// set of text, hex and checksum, else text; a speed other than slow is
// regular; a count outside its dialog's range gets its default.
void make_settings_sound();
// Puts every flag back to its default, empties both names and zeroes OPTIONS
// (the state at process start, profile not yet looked at). For tests and batch mode.
void reset_settings();
