// The settings record that carries the option flags between runs of the
// window program, in the user profile.
#include "shell/settings.h"

#include "pm/profile.h"

#include <algorithm>
#include <cstring>

namespace {

// Stored entries are found by these names, so changing one leaves the settings users have already
// saved unread.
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
// The two counts take two bytes each, at 32 and 34, so the speed fills 36 to 39 and the record
// ends exactly at kOptionsSize. An offset that moves makes existing records read wrongly.
constexpr size_t kTabCnt = 32;
constexpr size_t kHexDispCnt = 34;
constexpr size_t kSpeedCh = 36;

// Built by shifts, so the result depends neither on the machine's byte order nor on alignment.
// Each byte is widened before its shift, which keeps a top byte of 0x80 or more out of the sign
// bit of an int. The caller keeps at + 3 inside the record.
ULONG get_ulong(const BYTE* record, size_t at) {
  return static_cast<ULONG>(record[at]) | static_cast<ULONG>(record[at + 1]) << 8 |
         static_cast<ULONG>(record[at + 2]) << 16 | static_cast<ULONG>(record[at + 3]) << 24;
}

USHORT get_ushort(const BYTE* record, size_t at) {
  // Bytes E8 03 give 0xE8 + 0x300 = 1000.
  return static_cast<USHORT>(record[at] | record[at + 1] << 8);
}

void put_ulong(BYTE* record, size_t at, ULONG value) {
  // The reverse of get_ulong: 300 is written as 2C 01 00 00, the lowest byte first.
  for (size_t i = 0; i < 4; ++i) record[at + i] = static_cast<BYTE>(value >> (8 * i));
}

void put_ushort(BYTE* record, size_t at, USHORT value) {
  record[at] = static_cast<BYTE>(value);
  record[at + 1] = static_cast<BYTE>(value >> 8);
}

void tell_profile_not_kept(const std::string& why) {
  std::string text = "Veldrift cannot keep its settings: " + why + "\nThey are neither read nor saved in this run.";
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Settings", 0, MB_OK | MB_WARNING);
}

constexpr PCSZ kFewestChangesKey = "FEWEST_CHANGES";
constexpr PCSZ kSideBySideKey = "SIDE_BY_SIDE";
constexpr PCSZ kCompareAtStartKey = "COMPARE_AT_START";
constexpr PCSZ kAlignHexKey = "ALIGN_HEX";
constexpr PCSZ kTextFiltersKey = "TEXT_FILTERS";

// The text filters' entry; one that is missing leaves them as they are.
void load_text_filters(TextFilters& filters) {
  char bytes[kTextFiltersEntryMax] = {};
  // Goes in as the room in the buffer and comes back as the entry's size, which is why it is
  // capped again before the bytes are parsed.
  ULONG size = sizeof bytes;
  if (!PrfQueryProfileData(HINI_PROFILE, kApplication, kTextFiltersKey, bytes, &size)) return;
  filters = text_filters_of_entry(bytes, std::min<size_t>(size, sizeof bytes));
}

// A flag kept beside the record: 4 bytes, little-endian, under its own key,
// written with the record. An entry that is missing leaves the flag as it is.
void load_flag(PCSZ key, ULONG& flag) {
  // Zeroed so that an entry shorter than four bytes reads as if padded with zeros.
  BYTE bytes[4] = {};
  ULONG size = sizeof bytes;
  if (!PrfQueryProfileData(HINI_PROFILE, kApplication, key, bytes, &size)) return;
  // Any bit set counts as on, so the flag is 0 or 1 at once and does not rely on
  // make_settings_sound, which load_settings skips when there is no record.
  flag = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) ? 1 : 0;
}

// The record's three type flags: the first set of text, hex and checksum
// decides, none set is text.
run::CompareType type_of_flags(ULONG ascii, ULONG hex, ULONG checksum) {
  // The order of the tests is the precedence: a record with both hex and checksum set loads as
  // hex.
  if (ascii) return run::CompareType::text;
  if (hex) return run::CompareType::hex;
  if (checksum) return run::CompareType::checksum;
  return run::CompareType::text;
}

}  // namespace

void load_settings(Settings& s) {
  // The query below overwrites this with the size it found, so the full room is set again before
  // each load.
  s.ulBufferMax = kOptionsSize;
  // A short entry fills only its own bytes; the rest must read as zero, as
  // they do at start-up, also when the record was used before.
  std::memset(s.OPTIONS, 0, sizeof s.OPTIONS);
  std::string why;
  // Remembered in the settings because save_settings checks it and then writes nothing.
  s.profile_not_kept = !pm::userProfileUsable(why);
  if (s.profile_not_kept) {
    tell_profile_not_kept(why);
    return;
  }
  // The entries with their own keys are read before the record, because a missing record returns
  // early below and would otherwise leave them unread. A missing COMPARE_AT_START keeps its
  // default of 1.
  load_flag(kFewestChangesKey, s.fewest_changes);
  load_flag(kSideBySideKey, s.side_by_side);
  load_flag(kCompareAtStartKey, s.compare_at_start);
  load_flag(kAlignHexKey, s.align_hex);
  load_text_filters(s.text_filters);
  if (!PrfQueryProfileData(HINI_PROFILE, kApplication, kKey, s.OPTIONS, &s.ulBufferMax)) return;
  // From here on the values are taken raw. A record of only 32 bytes gives both counts and the
  // speed as 0; make_settings_sound then turns the refresh count into 10 and the speed into
  // regular, while a tab width of 0 is valid and stays.
  s.ignore_leading = get_ulong(s.OPTIONS, kIgnoreLeading);
  s.ignore_trailing = get_ulong(s.OPTIONS, kIgnoreTrailing);
  s.ignore_blanklines = get_ulong(s.OPTIONS, kIgnoreBlanklines);
  s.asciishowalldata = get_ulong(s.OPTIONS, kAsciiShowAllData);
  s.hexshowalldata = get_ulong(s.OPTIONS, kHexShowAllData);
  s.compare_type = type_of_flags(get_ulong(s.OPTIONS, kDoAsciiCompare), get_ulong(s.OPTIONS, kDoHexCompare),
                                 get_ulong(s.OPTIONS, kDoChecksumCompare));
  s.tab_cnt = get_ushort(s.OPTIONS, kTabCnt);
  s.hexdisp_cnt = get_ushort(s.OPTIONS, kHexDispCnt);
  s.speed_ch = get_ulong(s.OPTIONS, kSpeedCh);
  make_settings_sound(s);
}

bool save_settings(Settings& s, std::string* why) {
  // Counts as success, so a caller does not report a failed write after the user was already told
  // at loading.
  if (s.profile_not_kept) return true;
  s.ulBufferMax = kOptionsSize;
  // Corrects the caller's settings too, not just the bytes written, so memory and profile agree
  // afterwards.
  make_settings_sound(s);
  put_ulong(s.OPTIONS, kIgnoreLeading, s.ignore_leading);
  put_ulong(s.OPTIONS, kIgnoreTrailing, s.ignore_trailing);
  put_ulong(s.OPTIONS, kIgnoreBlanklines, s.ignore_blanklines);
  put_ulong(s.OPTIONS, kAsciiShowAllData, s.asciishowalldata);
  put_ulong(s.OPTIONS, kHexShowAllData, s.hexshowalldata);
  // Each comparison gives 1 or 0, so at most one type flag is set and type_of_flags reads the same
  // type back.
  put_ulong(s.OPTIONS, kDoAsciiCompare, s.compare_type == run::CompareType::text);
  put_ulong(s.OPTIONS, kDoHexCompare, s.compare_type == run::CompareType::hex);
  put_ulong(s.OPTIONS, kDoChecksumCompare, s.compare_type == run::CompareType::checksum);
  put_ushort(s.OPTIONS, kTabCnt, s.tab_cnt);
  put_ushort(s.OPTIONS, kHexDispCnt, s.hexdisp_cnt);
  put_ulong(s.OPTIONS, kSpeedCh, s.speed_ch);
  std::string problem;
  // Only the lowest byte can be other than zero, which is the little-endian form load_flag
  // expects.
  const BYTE fewest[4] = {static_cast<BYTE>(s.fewest_changes ? 1 : 0), 0, 0, 0};
  const BYTE side_by_side[4] = {static_cast<BYTE>(s.side_by_side ? 1 : 0), 0, 0, 0};
  const BYTE compare_at_start[4] = {static_cast<BYTE>(s.compare_at_start ? 1 : 0), 0, 0, 0};
  const BYTE align_hex[4] = {static_cast<BYTE>(s.align_hex ? 1 : 0), 0, 0, 0};
  // Held in a named string because the entry list below keeps only a pointer to its bytes, which
  // must stay valid until the write returns.
  const std::string text_filters = text_filters_entry(s.text_filters);
  // The record and the separately keyed entries go out in one call with one result, so a new
  // setting with its own key belongs in this list as well as among the loads.
  if (pm::writeProfileEntries(kApplication,
                              {{kKey, s.OPTIONS, kOptionsSize},
                               {kFewestChangesKey, fewest, 4},
                               {kSideBySideKey, side_by_side, 4},
                               {kCompareAtStartKey, compare_at_start, 4},
                               {kAlignHexKey, align_hex, 4},
                               {kTextFiltersKey, text_filters.data(), static_cast<ULONG>(text_filters.size())}},
                              problem))
    return true;
  // Filled in only on failure; a caller that wants no reason passes null.
  if (why) *why = problem;
  return false;
}

void tell_settings_not_written(HWND owner, const std::string& why) {
  std::string text = "The settings were not written: " + why;
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Settings", 0, MB_OK | MB_ERROR);
}
