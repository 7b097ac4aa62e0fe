// The checksum of a file image and the dialog that shows both files' sums.
#include "engine/checksum.h"
#include "engine_fixture.h"
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "shell/checksum_dialog.h"
#include "shell/runcontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::checksum;

// The sum as written down: a hardware division per byte.
ULONG plain_checksum(const std::string& bytes) {
  // For "ab" the first byte, 97, gives 97 * 14 = 1358. The second, 98, adds 98 * 15 = 1470 and the
  // remainder 1358 % 98 = 84, which makes 2912.
  std::uint32_t s = 0;
  for (std::uint32_t i = 0; i < bytes.size(); ++i) {
    // The cast goes through unsigned char because plain char may be signed. Without it a 0xff byte
    // would widen to 0xffffffff instead of 255.
    std::uint32_t a = static_cast<unsigned char>(bytes[i]);
    // Keeps the remainder below from dividing by zero. A zero byte therefore sums exactly like a
    // byte of value 1.
    if (a == 0) a = 1;
    // Taken from the sum before this byte is added, so the result depends on the order of the
    // bytes and not only on their positions.
    const std::uint32_t r = s % a;
    // Unsigned arithmetic wraps modulo 2^32, so long inputs overflow without undefined behaviour.
    s = s + a * (i + 14) + r;
  }
  return s;
}

// One listed input with its sum, as the raw 32-bit value and as the signed decimal text of that
// value.
struct SumCase {
  const char* name;
  std::string bytes;
  ULONG sum;
  const char* shown;
};

class ChecksumValues : public ::testing::TestWithParam<SumCase> {};

TEST_P(ChecksumValues, SumAndItsText) {
  const SumCase& c = GetParam();
  EXPECT_EQ(checksum(c.bytes.data(), c.bytes.size()), c.sum);
  // Pins the plain loop to the listed values too, since later tests use it as their yardstick.
  EXPECT_EQ(plain_checksum(c.bytes), c.sum);
  // Sums from 2^31 up turn negative here: 2157389250 - 4294967296 = -2137578046.
  EXPECT_EQ(std::to_string(static_cast<std::int32_t>(c.sum)), c.shown);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The bytes that contain a NUL or repeat one value are built with a count, because a
// literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Listed, ChecksumValues,
    ::testing::Values(SumCase{"Empty", "", 0, "0"}, SumCase{"ZeroByteCountsAsOne", std::string(1, '\0'), 14, "14"},
                      SumCase{"OneByte", "\x01", 14, "14"}, SumCase{"a", "a", 1358, "1358"},
                      SumCase{"abc", "abc", 4537, "4537"}, SumCase{"abcLineFeed", "abc\n", 4714, "4714"},
                      SumCase{"FourThousandOneHundredFF", std::string(4100, '\xff'), 2157389250u, "-2137578046"},
                      SumCase{"ab", "ab", 2912, "2912"}, SumCase{"baDiffersFromab", "ba", 2841, "2841"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Checksum, MatchesTheDivisionForEveryByteValueAndLongRuns) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(20240607);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  // Stretches of zeros and of one value, where the sum grows in steps.
  std::fill(bytes.begin() + 1000, bytes.begin() + 5000, '\0');
  std::fill(bytes.begin() + 9000, bytes.begin() + 90000, '\xfe');
  // The prefix of 70000 bytes ends inside the 0xfe run, the one of 255 before both fills. The
  // length printed on failure tells which prefix went wrong.
  for (size_t length : {size_t{0}, size_t{1}, size_t{255}, size_t{70000}, bytes.size()})
    EXPECT_EQ(checksum(bytes.data(), length), plain_checksum(bytes.substr(0, length))) << length;
}

// A test calls load first, which fills outcome, then show, which runs the dialog on it and copies
// the field texts into the string members for checking afterwards.
class ChecksumDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
  }
  void TearDown() override { pm::resetForTests(); }
  // What the dialog is given to show.
  RunOutcome outcome;
  // Both files summed as a checksum run sums them, for the dialog to show.
  void load(const std::string& oldFile, const std::string& newFile) {
    std::atomic<bool> never{false};
    engine::InputFile oldInput(dir.write("old", oldFile), never);
    engine::InputFile newInput(dir.write("new", newFile), never);
    engine::ChecksumOutcome sums = engine::checksum_files(oldInput, newInput, never);
    // A fatal assertion leaves only this function. The calling test goes on, with outcome as it
    // was before.
    ASSERT_FALSE(sums.problem);
    outcome = RunOutcome{};
    outcome.old_sum = sums.old_sum;
    outcome.new_sum = sums.new_sum;
    outcome.old_sha256 = sums.old_sha256;
    outcome.new_sha256 = sums.new_sha256;
    // The verdict rests on the SHA-256 digests, not on the 32-bit sums, which can agree for
    // different files: a single 0 byte and a single 1 byte both sum to 14.
    outcome.verdict = sums.old_sha256 == sums.new_sha256 ? engine::Verdict::same : engine::Verdict::differ;
  }
  static std::string fieldText(HWND dlg, ULONG id) {
    // Room for the longest field read here, a digest of 64 hex digits with its terminating NUL.
    char text[80];
    WinQueryWindowText(WinWindowFromID(dlg, id), sizeof text, text);
    return text;
  }
  // Shows the dialog: inside it reads both fields, asks it to close through
  // its frame, and a little later gives it command. The dialog's result tells
  // which of the two ended it.
  ULONG show(USHORT command) {
    WinRegisterClass(0, "Relay", relay, 0, 0);
    HWND relayWindow = WinCreateWindow(HWND_DESKTOP, "Relay", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    // Has to be set before WinDlgBox, which returns only once the dialog has ended. The fields are
    // read inside the hook because their windows are gone by then.
    pm::headless::driver().onDialog = [this, command, relayWindow](HWND dlg) {
      oldShown = fieldText(dlg, EF_CHECKSUM_OLD);
      newShown = fieldText(dlg, EF_CHECKSUM_NEW);
      oldSha = fieldText(dlg, EF_CHECKSUM_OLD_SHA256);
      newSha = fieldText(dlg, EF_CHECKSUM_NEW_SHA256);
      verdict = fieldText(dlg, ST_CHECKSUM_VERDICT);
      WinPostMsg(dlg, WM_CLOSE, 0, 0);
      // The low half of the second parameter carries the command, the high half counts the turns,
      // starting at 0.
      WinPostMsg(relayWindow, WM_USER, MPFROMHWND(dlg), MPFROM2SHORT(command, 0));
    };
    ULONG result = WinDlgBox(HWND_DESKTOP, 0, dlgproc_checksum_dlg, 0, DLG_CHECKSUM, &outcome);
    // Works off what is still queued after the dialog has ended, so that show leaves no message
    // behind for later calls.
    pm::pumpPending();
    return result;
  }
  // Passes the command on after two turns of the queue, so that anything the
  // close request posted comes first.
  static MRESULT relay(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The count goes 0, 1, 2: the first two deliveries post the message again behind whatever is
    // queued, and the third sends the command to the dialog.
    if (SHORT2FROMMP(mp2) < 2)
      WinPostMsg(hwnd, WM_USER, mp1, MPFROM2SHORT(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2) + 1));
    else
      WinPostMsg(HWNDFROMMP(mp1), WM_COMMAND, MPFROMSHORT(SHORT1FROMMP(mp2)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return 0;
  }

  engine_test::TempDir dir;
  std::string oldShown, newShown, oldSha, newSha, verdict;
};

TEST_F(ChecksumDialog, ShowsBothSumsAndOnlyACommandEndsIt) {
  // The same two bytes in a different order, so equal sums would mean that position had been lost.
  load("ab", "ba");
  EXPECT_EQ(show(DID_CHECKSUM_OKAY), DID_CHECKSUM_OKAY);
  EXPECT_EQ(oldShown, "2912");
  EXPECT_EQ(newShown, "2841");
  EXPECT_EQ(oldSha, "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
  EXPECT_EQ(newSha, "970f519c2cadbcefb1e81694f904bc6229dd2a8300e98c6d0d4fc4bfca584140");
  EXPECT_EQ(verdict, "The files differ.");
}

TEST_F(ChecksumDialog, EscapeEndsItAndSumsWithBit31ShowNegative) {
  load(std::string(4100, '\xff'), "");
  // Presentation Manager turns the Esc key into a WM_COMMAND with DID_CANCEL, and the relay posts
  // that command directly.
  EXPECT_EQ(show(DID_CANCEL), DID_CANCEL);
  EXPECT_EQ(oldShown, "-2137578046");
  EXPECT_EQ(newShown, "0");
  EXPECT_EQ(newSha, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(ChecksumDialog, LargeFilesAreSummedSideBySide) {
  std::mt19937 random(7);
  // Different lengths, so that one file ends before the other and swapped results would show.
  std::string a(3 << 20, '\0'), b(2 << 20, '\0');
  for (char& c : a) c = static_cast<char>(random());
  for (char& c : b) c = static_cast<char>(random());
  load(a, b);
  show(DID_CHECKSUM_OKAY);
  EXPECT_EQ(oldShown, std::to_string(static_cast<std::int32_t>(plain_checksum(a))));
  EXPECT_EQ(newShown, std::to_string(static_cast<std::int32_t>(plain_checksum(b))));
}

}  // namespace
