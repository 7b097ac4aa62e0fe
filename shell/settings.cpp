// The option flags, the two file-name buffers and the settings record that
// carries the flags between runs.
#include "shell/settings.h"

#include "pm/profile.h"

#include <cstring>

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
ULONG fewest_changes = 0;

char sz_OldFileName_EF[kFileNameBufferSize] = "";
char sz_NewFileName_EF[kFileNameBufferSize] = "";

BYTE OPTIONS[kOptionsSize] = {};
ULONG ulBufferMax = kOptionsSize;

namespace {

// Set when loading found that the profile cannot be kept: then nothing is saved.
bool profile_not_kept = false;

constexpr PCSZ kApplication = "VELDRIFT";
constexpr PCSZ kKey = "OPTIONS";

// Byte offsets of the slots in OPTIONS; every value is little-endian.
constexpr size_t kIgnoreLeading = 0;
constexpr size_t kIgnoreTrailing = 4;
constexpr size_t kIgnoreBlanklines = 8;
constexpr size_t kAsciiShowAllData = 12;
constexpr size_t kHexShowAllData = 16;
constexpr size_t kDoAsciiCompare = 20;
constexpr size_t kDoHexCompare = 24;
constexpr size_t kDoChecksumCompare = 28;
constexpr size_t kTabCnt = 32;
constexpr size_t kHexDispCnt = 34;
constexpr size_t kSpeedCh = 36;

ULONG get_ulong(size_t at) {
  return static_cast<ULONG>(OPTIONS[at]) | static_cast<ULONG>(OPTIONS[at + 1]) << 8 |
         static_cast<ULONG>(OPTIONS[at + 2]) << 16 | static_cast<ULONG>(OPTIONS[at + 3]) << 24;
}

USHORT get_ushort(size_t at) {
  return static_cast<USHORT>(OPTIONS[at] | OPTIONS[at + 1] << 8);
}

void put_ulong(size_t at, ULONG value) {
  for (size_t i = 0; i < 4; ++i) OPTIONS[at + i] = static_cast<BYTE>(value >> (8 * i));
}

void put_ushort(size_t at, USHORT value) {
  OPTIONS[at] = static_cast<BYTE>(value);
  OPTIONS[at + 1] = static_cast<BYTE>(value >> 8);
}

ULONG as_boolean(ULONG value) { return value ? 1 : 0; }

void choose_type(ULONG ascii, ULONG hex, ULONG checksum) {
  do_ascii_compare = ascii;
  do_hex_compare = hex;
  do_checksum_compare = checksum;
}

void tell_profile_not_kept(const std::string& why) {
  std::string text = "Veldrift cannot keep its settings: " + why + "\nThey are neither read nor saved in this run.";
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Settings", 0, MB_OK | MB_WARNING);
}

}  // namespace

void make_settings_sound() {
  ignore_leading = as_boolean(ignore_leading);
  ignore_trailing = as_boolean(ignore_trailing);
  ignore_blanklines = as_boolean(ignore_blanklines);
  asciishowalldata = as_boolean(asciishowalldata);
  hexshowalldata = as_boolean(hexshowalldata);
  if (do_ascii_compare)
    choose_type(1, 0, 0);
  else if (do_hex_compare)
    choose_type(0, 1, 0);
  else if (do_checksum_compare)
    choose_type(0, 0, 1);
  else
    choose_type(1, 0, 0);
  if (tab_cnt > kTabCntMax) tab_cnt = kTabCntDefault;
  if (hexdisp_cnt < kHexDispCntMin || hexdisp_cnt > kHexDispCntMax) hexdisp_cnt = kHexDispCntDefault;
  if (speed_ch != slow_speed_ch) speed_ch = regular_speed_ch;
  fewest_changes = fewest_changes ? 1 : 0;
}

namespace {

constexpr PCSZ kFewestChangesKey = "FEWEST_CHANGES";

// The Fewest Changes flag: 4 bytes, little-endian, under its own key, written
// with the record.
void load_fewest_changes() {
  BYTE bytes[4] = {};
  ULONG size = sizeof bytes;
  if (!PrfQueryProfileData(HINI_PROFILE, kApplication, kFewestChangesKey, bytes, &size)) return;
  fewest_changes = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) ? 1 : 0;
}


}  // namespace

void load_settings() {
  ulBufferMax = kOptionsSize;
  // A short entry fills only its own bytes; the rest must read as zero, as
  // they do at start-up, also when the record was used before.
  std::memset(OPTIONS, 0, sizeof OPTIONS);
  std::string why;
  profile_not_kept = !pm::userProfileUsable(why);
  if (profile_not_kept) {
    tell_profile_not_kept(why);
    return;
  }
  load_fewest_changes();
  if (!PrfQueryProfileData(HINI_PROFILE, kApplication, kKey, OPTIONS, &ulBufferMax)) return;
  ignore_leading = get_ulong(kIgnoreLeading);
  ignore_trailing = get_ulong(kIgnoreTrailing);
  ignore_blanklines = get_ulong(kIgnoreBlanklines);
  asciishowalldata = get_ulong(kAsciiShowAllData);
  hexshowalldata = get_ulong(kHexShowAllData);
  do_ascii_compare = get_ulong(kDoAsciiCompare);
  do_hex_compare = get_ulong(kDoHexCompare);
  do_checksum_compare = get_ulong(kDoChecksumCompare);
  tab_cnt = get_ushort(kTabCnt);
  hexdisp_cnt = get_ushort(kHexDispCnt);
  speed_ch = get_ulong(kSpeedCh);
  make_settings_sound();
}

bool save_settings(std::string* why) {
  if (profile_not_kept) return true;
  ulBufferMax = kOptionsSize;
  make_settings_sound();
  put_ulong(kIgnoreLeading, ignore_leading);
  put_ulong(kIgnoreTrailing, ignore_trailing);
  put_ulong(kIgnoreBlanklines, ignore_blanklines);
  put_ulong(kAsciiShowAllData, asciishowalldata);
  put_ulong(kHexShowAllData, hexshowalldata);
  put_ulong(kDoAsciiCompare, do_ascii_compare);
  put_ulong(kDoHexCompare, do_hex_compare);
  put_ulong(kDoChecksumCompare, do_checksum_compare);
  put_ushort(kTabCnt, tab_cnt);
  put_ushort(kHexDispCnt, hexdisp_cnt);
  put_ulong(kSpeedCh, speed_ch);
  std::string problem;
  const BYTE fewest[4] = {static_cast<BYTE>(fewest_changes ? 1 : 0), 0, 0, 0};
  if (pm::writeProfileEntries(kApplication, {{kKey, OPTIONS, kOptionsSize}, {kFewestChangesKey, fewest, 4}},
                              problem))
    return true;
  if (why) *why = problem;
  return false;
}

void tell_settings_not_written(HWND owner, const std::string& why) {
  std::string text = "The settings were not written: " + why;
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Settings", 0, MB_OK | MB_ERROR);
}

void reset_settings() {
  ignore_leading = 0;
  ignore_trailing = 0;
  ignore_blanklines = 0;
  asciishowalldata = 0;
  hexshowalldata = 0;
  do_ascii_compare = 1;
  do_hex_compare = 0;
  do_checksum_compare = 0;
  tab_cnt = 0;
  hexdisp_cnt = 10;
  speed_ch = regular_speed_ch;
  fewest_changes = 0;
  std::memset(sz_OldFileName_EF, 0, sizeof sz_OldFileName_EF);
  std::memset(sz_NewFileName_EF, 0, sizeof sz_NewFileName_EF);
  std::memset(OPTIONS, 0, sizeof OPTIONS);
  ulBufferMax = kOptionsSize;
  profile_not_kept = false;
}
