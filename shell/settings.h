// The option flags with the 40-byte settings record through which they persist
// in the user profile, and the two file-name buffers.
#pragma once

#include "pm/pm.h"
#include "run/comparetype.h"
#include "shell/text_filters.h"

#include <string>

constexpr ULONG slow_speed_ch = PRTYC_IDLETIME;
constexpr ULONG regular_speed_ch = PRTYC_REGULAR;

// The ranges the tab-width and hex-refresh-rate dialogs allow, and the defaults.
constexpr USHORT kTabCntMax = 10;
constexpr USHORT kTabCntDefault = 0;
constexpr USHORT kHexDispCntMin = 1;
constexpr USHORT kHexDispCntMax = 1000;
constexpr USHORT kHexDispCntDefault = 10;

constexpr size_t kFileNameBufferSize = 260;
constexpr ULONG kOptionsSize = 40;

// The option flags, as a new run of the program starts with them.
struct Settings {
  ULONG ignore_leading = 0;
  ULONG ignore_trailing = 0;
  ULONG ignore_blanklines = 0;
  ULONG asciishowalldata = 0;
  ULONG hexshowalldata = 0;
  // Kept in the record as three flags, do_ascii_compare, do_hex_compare and
  // do_checksum_compare, of which the first set decides.
  run::CompareType compare_type = run::CompareType::text;
  USHORT tab_cnt = kTabCntDefault;
  USHORT hexdisp_cnt = kHexDispCntDefault;
  ULONG speed_ch = regular_speed_ch;
  // Fewest Changes: text lines matched by a shortest edit script. Kept under
  // its own key beside the 40-byte record, which stays as it is.
  ULONG fewest_changes = 0;
  // Side by Side: a text result shown as the two files in two panes. Kept
  // under its own key, as Fewest Changes is.
  ULONG side_by_side = 0;
  // Compare at Start: both names on the command line start a comparison once
  // the welcome box is closed. Kept under its own key; on until cleared.
  ULONG compare_at_start = 1;
  // Align Inserted Bytes: a hex comparison that finds inserted and deleted
  // bytes. Kept under its own key, as Fewest Changes is.
  ULONG align_hex = 0;
  // White space, case, line ends and patterns the text comparison looks
  // past. Kept under a key of their own.
  TextFilters text_filters;
  // The record through which the flags persist in the user profile.
  BYTE OPTIONS[kOptionsSize] = {};
  ULONG ulBufferMax = kOptionsSize;
  // Set when loading found that the profile cannot be kept: then nothing is saved.
  bool profile_not_kept = false;
};

// A name as the user gave it, kept apart from its buffer, which loading upper-cases.
struct TypedName {
  char text[kFileNameBufferSize + 1] = "";
};

// The two file-name buffers, and the names as last given before the buffers
// were upper-cased.
struct FileNames {
  char sz_OldFileName_EF[kFileNameBufferSize] = "";
  char sz_NewFileName_EF[kFileNameBufferSize] = "";
  TypedName old_given;
  TypedName new_given;
};

// Reads the profile entry VELDRIFT/OPTIONS into the flags, each made the
// nearest sound setting; defaults stay when there is none. When the profile
// cannot be kept (no home folder is known, or its file is not a regular file)
// the user is told, and the settings are neither read nor saved in this run.
void load_settings(Settings& settings);
// Writes the flags, made sound, to the profile entry. False, with the reason
// in why, when they could not be written. Nothing is written, and the result
// is true, when load_settings found that the profile cannot be kept.
bool save_settings(Settings& settings, std::string* why = nullptr);
// Tells the user that the settings were not written, and why.
void tell_settings_not_written(HWND owner, const std::string& why);
// Puts every flag that is out of range to the nearest sound setting: a boolean
// that is not 0 reads as 1; a speed other than slow is regular; a count
// outside its dialog's range gets its default.
void make_settings_sound(Settings& settings);
