// The option flags and their 40-byte record in the user profile.
#include "engine_fixture.h"
#include "shell/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

using engine_test::TempDir;

using Record = std::array<BYTE, kOptionsSize>;
using run::CompareType;

// The record's flag for one type: 1 for the type the settings hold, else 0.
ULONG type_flag(const ::Settings& s, CompareType type) { return s.compare_type == type ? 1 : 0; }

// The fixture has the name of the program's own struct, so inside the tests ::Settings, with the
// colons, means the struct and plain Settings the fixture.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = dir_.file("profile.ini");
    // Points the profile at a file in the temporary folder, so no test reads or changes the user's
    // own. The file does not exist until something is stored.
    setenv("VELDRIFT_PROFILE", profile_.c_str(), 1);
  }
  void TearDown() override { unsetenv("VELDRIFT_PROFILE"); }

  // Writes the bytes as given, past save_settings, so a test can store records that the program
  // would not write. It returns void because ASSERT_TRUE needs that.
  static void store(const BYTE* bytes, ULONG size) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes, size));
  }

  // The stored entry as it is, whatever its size (up to 64 bytes).
  static std::vector<BYTE> stored() {
    std::vector<BYTE> bytes(64);
    // Goes in as the room there is and comes back as the number of bytes read, to which the vector
    // is then cut. A missing entry and an empty one both give an empty vector.
    ULONG size = static_cast<ULONG>(bytes.size());
    if (!PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
  }

  // A record with a different value in every slot, little-endian.
  static Record every_slot_set() {
    // Eight 4-byte flags fill bytes 0 to 31, the tab width is at 32, the refresh rate at 34 and
    // the speed at 36. The low byte comes first: 0x2C, 0x01 is 0x012C, or 300.
    return {1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,   // leading .. hexshowall
            0, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,                              // ascii, hex, checksum
            0x08, 0x00,  0x2C, 0x01,                                           // tab 8, refresh 300
            1, 0, 0, 0};                                                       // slow speed
  }

  TempDir dir_;
  std::string profile_;
  ::Settings settings;
};

TEST_F(Settings, FirstRunKeepsTheDefaultsAndSavingCreatesA40ByteEntry) {
  // Nothing is stored yet, so what follows checks that loading without an entry keeps the values a
  // new Settings has.
  load_settings(settings);
  EXPECT_EQ(settings.compare_type, CompareType::text);
  EXPECT_EQ(settings.speed_ch, regular_speed_ch);
  EXPECT_EQ(settings.hexdisp_cnt, 10);
  EXPECT_EQ(settings.tab_cnt, 0);
  EXPECT_EQ(settings.ignore_leading + settings.ignore_trailing + settings.ignore_blanklines +
                settings.asciishowalldata + settings.hexshowalldata,
            0u);

  save_settings(settings);
  // Every byte not set below has to be zero. Each value is below 256, so setting the low byte of
  // its slot is enough.
  Record defaults{};
  defaults[20] = 1;   // text comparison
  defaults[34] = 10;  // hex refresh rate
  defaults[36] = 2;   // regular speed
  EXPECT_EQ(stored(), std::vector<BYTE>(defaults.begin(), defaults.end()));
}

// Fewest Changes is kept under a key of its own; the 40-byte record stays as
// it is with it on or off.
TEST_F(Settings, FewestChangesIsKeptBesideTheRecordUnderItsOwnKey) {
  // The record saved with the option off is what the second save is compared with.
  save_settings(settings);
  const std::vector<BYTE> record = stored();
  settings.fewest_changes = 1;
  save_settings(settings);
  EXPECT_EQ(stored(), record);
  BYTE flag[8] = {};
  // There is more room than the 4 bytes expected, so the size that comes back is that of the entry
  // and not of the buffer.
  ULONG size = sizeof flag;
  ASSERT_TRUE(PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "FEWEST_CHANGES", flag, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(flag[0], 1);
  // Starts again from the defaults, so the 1 after loading must come from the profile.
  settings = ::Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.fewest_changes, 1u);
  // A value other than 0 or 1 is read as 1, like the flags inside the record.
  const BYTE damaged[4] = {7, 0, 0, 0};
  ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "FEWEST_CHANGES", damaged, 4));
  settings = ::Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.fewest_changes, 1u);
}

// Align Inserted Bytes is kept under a key of its own too.
TEST_F(Settings, AlignInsertedBytesIsKeptBesideTheRecordUnderItsOwnKey) {
  // Taken with the option off; turning it on must not change a byte of the 40.
  save_settings(settings);
  const std::vector<BYTE> record = stored();
  settings.align_hex = 1;
  save_settings(settings);
  EXPECT_EQ(stored(), record);
  BYTE flag[8] = {};
  ULONG size = sizeof flag;
  ASSERT_TRUE(PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "ALIGN_HEX", flag, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(flag[0], 1);
  settings = ::Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.align_hex, 1u);
  // Turning the option off has to overwrite the 1 stored before. A save that wrote the key only
  // when the option is on would bring the old 1 back.
  settings.align_hex = 0;
  save_settings(settings);
  settings = ::Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.align_hex, 0u);
}

TEST_F(Settings, EveryFlagComesFromItsOwnSlotAndGoesBackToIt) {
  Record record = every_slot_set();
  store(record.data(), kOptionsSize);
  load_settings(settings);
  // Holds the number of bytes that were read, here the full 40.
  EXPECT_EQ(settings.ulBufferMax, kOptionsSize);
  EXPECT_EQ(settings.ignore_leading, 1u);
  EXPECT_EQ(settings.ignore_trailing, 1u);
  EXPECT_EQ(settings.ignore_blanklines, 1u);
  EXPECT_EQ(settings.asciishowalldata, 1u);
  EXPECT_EQ(settings.hexshowalldata, 1u);
  EXPECT_EQ(settings.compare_type, CompareType::hex);
  EXPECT_EQ(settings.tab_cnt, 8);
  EXPECT_EQ(settings.hexdisp_cnt, 300);
  EXPECT_EQ(settings.speed_ch, slow_speed_ch);

  // Each slot read back alone, with every other slot zero: the other flags
  // are what an all-zero record reads as.
  struct Slot {
    // The byte offset of the slot in the record. The list follows the record's order, and the
    // index into it serves as the index into the flags below.
    size_t at;
    USHORT value;
  } slots[] = {{0, 1}, {4, 1}, {8, 1}, {12, 1}, {16, 1}, {20, 1}, {24, 1}, {28, 1}, {32, 7}, {34, 300}, {36, 1}};
  for (size_t slot = 0; slot < std::size(slots); ++slot) {
    SCOPED_TRACE(slot);
    Record one{};
    // Splits the value low byte first: 300 puts 0x2C at 34 and 0x01 at 35. For the 4-byte slots
    // the two upper bytes stay zero.
    one[slots[slot].at] = static_cast<BYTE>(slots[slot].value);
    one[slots[slot].at + 1] = static_cast<BYTE>(slots[slot].value >> 8);
    store(one.data(), kOptionsSize);
    // The same settings object is loaded in every turn, so a load that left a flag as it was would
    // show the value of the turn before.
    load_settings(settings);
    const ::Settings& s = settings;
    // In the order of the slots list, with the one compare_type spread over the three flags the
    // record has for it.
    std::vector<ULONG> flags{s.ignore_leading,   s.ignore_trailing,  s.ignore_blanklines,   s.asciishowalldata,
                             s.hexshowalldata,   type_flag(s, CompareType::text), type_flag(s, CompareType::hex),
                             type_flag(s, CompareType::checksum),
                             s.tab_cnt,          s.hexdisp_cnt,      s.speed_ch};
    // What an all-zero record reads as: no type set gives text, a refresh rate of 0 gives 10, and
    // speed 0 gives 2.
    std::vector<ULONG> expected{0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 2};
    // Slots 6 and 7 are hex and checksum. With one of them set, a type is there and the fallback
    // to text does not apply.
    if (slot == 6 || slot == 7) expected[5] = 0;
    // Comes last, so the slot's own value replaces the fallback: slot 9 expects 300 instead of 10,
    // slot 10 a speed of 1 instead of 2.
    expected[slot] = slots[slot].value;
    EXPECT_EQ(flags, expected);
  }

  // Saving rebuilds the record from the flags alone.
  store(record.data(), kOptionsSize);
  load_settings(settings);
  // Spoils the raw bytes kept from loading. A save that reused them instead of the fields would
  // write 0xEE into the record.
  std::memset(settings.OPTIONS, 0xEE, sizeof settings.OPTIONS);
  save_settings(settings);
  EXPECT_EQ(stored(), std::vector<BYTE>(record.begin(), record.end()));
}

// What a damaged record is read as, and what is written back.
struct Flags {
  ULONG leading, trailing, blanklines, asciishowall, hexshowall, ascii, hex, checksum;
  USHORT tabs, hexdisp;
  ULONG speed;
  // Lets EXPECT_EQ compare all eleven values at once; the output operator below makes a mismatch
  // readable.
  bool operator==(const Flags&) const = default;
};

// Lists the fields in the order Flags declares them, which is the record's order; a swap here
// would compare one setting with another.
Flags current_flags(const ::Settings& s) {
  return {s.ignore_leading, s.ignore_trailing, s.ignore_blanklines, s.asciishowalldata, s.hexshowalldata,
          type_flag(s, CompareType::text), type_flag(s, CompareType::hex), type_flag(s, CompareType::checksum), s.tab_cnt, s.hexdisp_cnt, s.speed_ch};
}

std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{" << f.leading << " " << f.trailing << " " << f.blanklines << " " << f.asciishowall << " "
             << f.hexshowall << " type " << f.ascii << f.hex << f.checksum << " tabs " << f.tabs << " hexdisp "
             << f.hexdisp << " speed " << f.speed << "}";
}

// Lays the values out as the record has them: eight of 4 bytes, two of 2 and one of 4, which makes
// 40. Nothing is corrected on the way, so it builds damaged records as well as sound ones.
std::vector<BYTE> record_of(const Flags& f) {
  std::vector<BYTE> bytes;
  // Appends the low byte first whatever the machine's own byte order: 300 in 2 bytes becomes 0x2C,
  // 0x01.
  auto put = [&bytes](ULONG value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  for (ULONG v : {f.leading, f.trailing, f.blanklines, f.asciishowall, f.hexshowall, f.ascii, f.hex, f.checksum})
    put(v, 4);
  put(f.tabs, 2);
  put(f.hexdisp, 2);
  put(f.speed, 4);
  return bytes;
}

TEST_F(Settings, ADamagedRecordIsReadAsTheNearestSoundSettingsAndWrittenBackSound) {
  const Flags sound{1, 1, 1, 1, 1, 0, 1, 0, 8, 300, 1};  // every_slot_set()
  // Gives the bytes to store, made from a copy of the sound values with one change, so the cases
  // do not affect each other.
  auto with = [&sound](auto change) {
    Flags f = sound;
    change(f);
    return record_of(f);
  };
  // Gives the values expected after loading, in the same manner: the sound ones except for what
  // the change sets.
  auto sound_but = [&sound](auto change) {
    Flags f = sound;
    change(f);
    return f;
  };
  // Its beginnings serve as the short entries. At 33 bytes the low byte of the tab width is still
  // there, so 8 survives, while refresh and speed fall back. At 21 bytes the hex flag is cut off,
  // so the type becomes text.
  Record full = every_slot_set();
  // The rules the cases trace: any nonzero flag reads as 1; a speed other than 1 or 2 becomes 2; a
  // tab width above 10 becomes 0; a refresh rate outside 1 to 1000 becomes 10, not the nearer
  // limit. With all three types set text wins, with hex and checksum hex does, and with none it is
  // text.
  struct Case {
    const char* name;
    std::vector<BYTE> stored;
    Flags read;
  } cases[] = {
      {"sound", with([](Flags&) {}), sound},
      {"speed 0", with([](Flags& f) { f.speed = 0; }), sound_but([](Flags& f) { f.speed = 2; })},
      {"speed 3", with([](Flags& f) { f.speed = 3; }), sound_but([](Flags& f) { f.speed = 2; })},
      {"speed 0x80000001", with([](Flags& f) { f.speed = 0x80000001; }), sound_but([](Flags& f) { f.speed = 2; })},
      {"no type", with([](Flags& f) { f.hex = 0; }), sound_but([](Flags& f) { f.ascii = 1, f.hex = 0; })},
      {"all three types", with([](Flags& f) { f.ascii = f.checksum = 1; }),
       sound_but([](Flags& f) { f.ascii = 1, f.hex = 0; })},
      {"hex and checksum", with([](Flags& f) { f.checksum = 1; }), sound},
      {"checksum 7", with([](Flags& f) { f.hex = 0, f.checksum = 7; }),
       sound_but([](Flags& f) { f.hex = 0, f.checksum = 1; })},
      {"hex 0xFFFFFFFF", with([](Flags& f) { f.hex = 0xFFFFFFFF; }), sound},
      {"booleans 2 and 0xFFFFFFFF",
       with([](Flags& f) { f.leading = 2, f.trailing = 0xFFFFFFFF, f.blanklines = 0x100, f.hexshowall = 0x01000000; }),
       sound},
      {"booleans 0", with([](Flags& f) { f.leading = f.trailing = f.blanklines = f.asciishowall = f.hexshowall = 0; }),
       sound_but([](Flags& f) { f.leading = f.trailing = f.blanklines = f.asciishowall = f.hexshowall = 0; })},
      {"tabs 10", with([](Flags& f) { f.tabs = 10; }), sound_but([](Flags& f) { f.tabs = 10; })},
      {"tabs 11", with([](Flags& f) { f.tabs = 11; }), sound_but([](Flags& f) { f.tabs = 0; })},
      {"tabs 0xFFFF", with([](Flags& f) { f.tabs = 0xFFFF; }), sound_but([](Flags& f) { f.tabs = 0; })},
      {"refresh 1", with([](Flags& f) { f.hexdisp = 1; }), sound_but([](Flags& f) { f.hexdisp = 1; })},
      {"refresh 1000", with([](Flags& f) { f.hexdisp = 1000; }), sound_but([](Flags& f) { f.hexdisp = 1000; })},
      {"refresh 0", with([](Flags& f) { f.hexdisp = 0; }), sound_but([](Flags& f) { f.hexdisp = 10; })},
      {"refresh 1001", with([](Flags& f) { f.hexdisp = 1001; }), sound_but([](Flags& f) { f.hexdisp = 10; })},
      // Short entries: the bytes there are count, the rest read as zero.
      {"36 bytes", {full.begin(), full.begin() + 36}, sound_but([](Flags& f) { f.speed = 2; })},
      {"33 bytes", {full.begin(), full.begin() + 33}, sound_but([](Flags& f) { f.hexdisp = 10, f.speed = 2; })},
      {"21 bytes", {full.begin(), full.begin() + 21},
       sound_but([](Flags& f) { f.ascii = 1, f.hex = 0, f.tabs = 0, f.hexdisp = 10, f.speed = 2; })},
      {"empty", {}, Flags{0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 2}},
      // A longer entry: its first 40 bytes count.
      {"44 bytes", [&] {
         // The speed of 9 lies within the first 40 bytes and so becomes 2; the four bytes added
         // after them must have no effect.
         auto bytes = with([](Flags& f) { f.speed = 9; });
         bytes.insert(bytes.end(), {1, 2, 3, 4});
         return bytes;
       }(),
       sound_but([](Flags& f) { f.speed = 2; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the defaults, so nothing read in the case before can hide a value that
    // was not loaded.
    settings = ::Settings{};
    BYTE none = 0;  // an empty entry still needs an address: without one the entry is removed
    store(c.stored.empty() ? &none : c.stored.data(), static_cast<ULONG>(c.stored.size()));
    load_settings(settings);
    // The bytes read, at most 40: 21 for the entry of 21 bytes, 0 for the empty one and 40 for the
    // one of 44.
    EXPECT_EQ(settings.ulBufferMax, std::min<ULONG>(static_cast<ULONG>(c.stored.size()), kOptionsSize));
    EXPECT_EQ(current_flags(settings), c.read);
    EXPECT_TRUE(save_settings(settings));
    // A full 40-byte record is written back whatever length was read, with the corrected values in
    // it.
    EXPECT_EQ(stored(), record_of(c.read));
  }
}

// The same rules hold when saving: 5 is written as 1, a tab width of 200 as 0, a refresh rate of 0
// as 10 and a speed of 0 as 2. The other fields keep their defaults.
TEST_F(Settings, FlagsSetOutOfRangeAreWrittenSound) {
  settings.ignore_blanklines = 5;
  settings.tab_cnt = 200;
  settings.hexdisp_cnt = 0;
  settings.speed_ch = 0;
  ASSERT_TRUE(save_settings(settings));
  EXPECT_EQ(stored(), record_of(Flags{0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 2}));
}

TEST_F(Settings, ADamagedOrUnreadableProfileLeavesTheDefaults) {
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // already end.
  std::ofstream(profile_, std::ios::binary) << std::string("\x00\xff[VELDRIFT\n\x01OPTIONS=@ByteArray(", 27);
  load_settings(settings);
  EXPECT_EQ(settings.speed_ch, regular_speed_ch);
  EXPECT_EQ(settings.hexdisp_cnt, 10);

  std::string folder = dir_.file("folder.ini");
  // A folder under the profile's name can be neither read nor replaced as a file, so both calls
  // below meet a failure and have to leave the settings as they are.
  std::filesystem::create_directory(folder);
  // TearDown removes the variable whatever it points at, so it need not be put back here.
  setenv("VELDRIFT_PROFILE", folder.c_str(), 1);
  load_settings(settings);
  save_settings(settings);
  EXPECT_EQ(settings.compare_type, CompareType::text);
  EXPECT_EQ(settings.speed_ch, regular_speed_ch);
}

TEST_F(Settings, SavingReplacesTheProfileFileWhole) {
  save_settings(settings);
  struct stat before{};
  // The old file keeps its inode number for as long as it exists, so a new file written beside it
  // must have another one. That makes the comparison below tell replacing from rewriting.
  ASSERT_EQ(stat(profile_.c_str(), &before), 0);
  settings.speed_ch = slow_speed_ch;
  save_settings(settings);
  struct stat after{};
  ASSERT_EQ(stat(profile_.c_str(), &after), 0);
  // A new file renamed into place, never the old one rewritten.
  EXPECT_NE(before.st_ino, after.st_ino);
  // Back to the defaults, whose speed is the regular one, so the slow speed has to come from the
  // replaced file.
  settings = ::Settings{};
  load_settings(settings);
  EXPECT_EQ(settings.speed_ch, slow_speed_ch);
}

}  // namespace
