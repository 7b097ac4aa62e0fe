// The option flags and their 40-byte record in the user profile.
#include "engine_fixture.h"
#include "shell/settings.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using engine_test::TempDir;

using Record = std::array<BYTE, kOptionsSize>;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = dir_.file("profile.ini");
    setenv("VELDRIFT_PROFILE", profile_.c_str(), 1);
    reset_settings();
  }
  void TearDown() override {
    unsetenv("VELDRIFT_PROFILE");
    reset_settings();
  }

  static void store(const BYTE* bytes, ULONG size) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes, size));
  }

  // The stored entry as it is, whatever its size (up to 64 bytes).
  static std::vector<BYTE> stored() {
    std::vector<BYTE> bytes(64);
    ULONG size = static_cast<ULONG>(bytes.size());
    if (!PrfQueryProfileData(HINI_PROFILE, "VELDRIFT", "OPTIONS", bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
  }

  // A record with a different value in every slot, little-endian.
  static Record every_slot_set() {
    return {1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,   // leading .. hexshowall
            0, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,                              // ascii, hex, checksum
            0x08, 0x00,  0x2C, 0x01,                                           // tab 8, refresh 300
            1, 0, 0, 0};                                                       // slow speed
  }

  TempDir dir_;
  std::string profile_;
};

TEST_F(Settings, FirstRunKeepsTheDefaultsAndSavingCreatesA40ByteEntry) {
  load_settings();
  EXPECT_EQ(do_ascii_compare, 1u);
  EXPECT_EQ(do_hex_compare, 0u);
  EXPECT_EQ(do_checksum_compare, 0u);
  EXPECT_EQ(speed_ch, regular_speed_ch);
  EXPECT_EQ(hexdisp_cnt, 10);
  EXPECT_EQ(tab_cnt, 0);
  EXPECT_EQ(ignore_leading + ignore_trailing + ignore_blanklines + asciishowalldata + hexshowalldata, 0u);

  save_settings();
  Record defaults{};
  defaults[20] = 1;   // text comparison
  defaults[34] = 10;  // hex refresh rate
  defaults[36] = 2;   // regular speed
  EXPECT_EQ(stored(), std::vector<BYTE>(defaults.begin(), defaults.end()));
}

TEST_F(Settings, EveryFlagComesFromItsOwnSlotAndGoesBackToIt) {
  Record record = every_slot_set();
  store(record.data(), kOptionsSize);
  load_settings();
  EXPECT_EQ(ulBufferMax, kOptionsSize);
  EXPECT_EQ(ignore_leading, 1u);
  EXPECT_EQ(ignore_trailing, 1u);
  EXPECT_EQ(ignore_blanklines, 1u);
  EXPECT_EQ(asciishowalldata, 1u);
  EXPECT_EQ(hexshowalldata, 1u);
  EXPECT_EQ(do_ascii_compare, 0u);
  EXPECT_EQ(do_hex_compare, 1u);
  EXPECT_EQ(do_checksum_compare, 0u);
  EXPECT_EQ(tab_cnt, 8);
  EXPECT_EQ(hexdisp_cnt, 300);
  EXPECT_EQ(speed_ch, slow_speed_ch);

  // Each slot read back alone, with every other slot zero.
  for (size_t slot = 0; slot < 11; ++slot) {
    SCOPED_TRACE(slot);
    size_t at = slot < 8 ? slot * 4 : slot == 8 ? 32 : slot == 9 ? 34 : 36;
    Record one{};
    one[at] = 0x5A;
    one[at + 1] = 0x01;
    store(one.data(), kOptionsSize);
    load_settings();
    std::vector<ULONG> flags{ignore_leading, ignore_trailing, ignore_blanklines, asciishowalldata,
                             hexshowalldata, do_ascii_compare, do_hex_compare, do_checksum_compare,
                             tab_cnt, hexdisp_cnt, speed_ch};
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], i == slot ? 0x15Au : 0u) << "flag " << i;
  }

  // Saving rebuilds the record from the flags alone.
  store(record.data(), kOptionsSize);
  load_settings();
  std::memset(OPTIONS, 0xEE, sizeof OPTIONS);
  save_settings();
  EXPECT_EQ(stored(), std::vector<BYTE>(record.begin(), record.end()));
}

TEST_F(Settings, AShortEntryZeroesTheFlagsOfTheMissingSlots) {
  Record record = every_slot_set();
  save_settings();   // leaves OPTIONS holding the default record
  load_settings();
  store(record.data(), 36);
  load_settings();
  EXPECT_EQ(ulBufferMax, 36u);
  EXPECT_EQ(speed_ch, 0u);
  EXPECT_EQ(hexdisp_cnt, 300);
  EXPECT_EQ(do_hex_compare, 1u);
}

TEST_F(Settings, ADamagedOrUnreadableProfileLeavesTheDefaults) {
  std::ofstream(profile_, std::ios::binary) << std::string("\x00\xff[VELDRIFT\n\x01OPTIONS=@ByteArray(", 27);
  load_settings();
  EXPECT_EQ(speed_ch, regular_speed_ch);
  EXPECT_EQ(hexdisp_cnt, 10);

  std::string folder = dir_.file("folder.ini");
  std::filesystem::create_directory(folder);
  setenv("VELDRIFT_PROFILE", folder.c_str(), 1);
  load_settings();
  save_settings();
  EXPECT_EQ(do_ascii_compare, 1u);
  EXPECT_EQ(speed_ch, regular_speed_ch);
}

TEST_F(Settings, SavingReplacesTheProfileFileWhole) {
  save_settings();
  struct stat before{};
  ASSERT_EQ(stat(profile_.c_str(), &before), 0);
  speed_ch = slow_speed_ch;
  save_settings();
  struct stat after{};
  ASSERT_EQ(stat(profile_.c_str(), &after), 0);
  // A new file renamed into place, never the old one rewritten.
  EXPECT_NE(before.st_ino, after.st_ino);
  reset_settings();
  load_settings();
  EXPECT_EQ(speed_ch, slow_speed_ch);
}

}  // namespace
