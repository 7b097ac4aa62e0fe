// Checksum comparison: the sum of each image and the dialog that shows both.
#include "engine/checksum.h"

#include "engine/loadfile.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <thread>

namespace {

// s mod a without a division: with M = floor((2^64 - 1) / a) + 1, the low 64
// bits of M * s are the fraction s / a scaled by 2^64, and the high 64 bits of
// that fraction times a are the remainder. Exact for every 32-bit s and every
// a from 1 to 255 (M is 0 for a = 1, giving 0).
constexpr std::array<std::uint64_t, 256> make_reciprocals() {
  std::array<std::uint64_t, 256> m{};
  for (std::uint64_t a = 1; a < 256; ++a) m[a] = UINT64_MAX / a + 1;
  return m;
}
constexpr std::array<std::uint64_t, 256> reciprocals = make_reciprocals();

inline std::uint32_t remainder(std::uint32_t s, std::uint32_t a) {
  const std::uint64_t fraction = reciprocals[a] * s;
  return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * a) >> 64);
}

// Below this size the second file's sum is not worth a thread of its own.
constexpr std::uint64_t kConcurrentMinimum = 1 << 20;

void set_field(HWND hwnd, ULONG id, ULONG sum) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int32_t>(sum)));
  WinSetWindowText(WinWindowFromID(hwnd, id), text);
}

// Both sums are independent, so the new file's runs beside the old file's.
void fill_checksum_fields(HWND hwnd) {
  ULONG oldsum = 0;
  ULONG newsum = 0;
  std::thread second;
  if (oldlength >= kConcurrentMinimum && newlength >= kConcurrentMinimum) {
    try {
      second = std::thread([&newsum] { newsum = checksum(newstart, newlength); });
    } catch (const std::system_error&) {
      // No second thread to be had: both sums on this one.
    }
  }
  oldsum = checksum(oldstart, oldlength);
  if (second.joinable())
    second.join();
  else
    newsum = checksum(newstart, newlength);
  set_field(hwnd, EF_CHECKSUM_OLD, oldsum);
  set_field(hwnd, EF_CHECKSUM_NEW, newsum);
}

}  // namespace

ULONG checksum(const char* image, std::uint64_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(image);
  std::uint32_t s = 0;
  std::uint32_t weight = 14;  // i + 14, modulo 2^32 like every other term
  for (std::uint64_t i = 0; i < length; ++i, ++weight) {
    const std::uint32_t a = bytes[i] | (bytes[i] == 0);
    std::uint32_t t = s + a * weight;
    // The sum runs through every byte, so its speed is the latency of one
    // step: t is formed beside the remainder, and the compiler must not fold
    // the remainder in before it (which costs another add on that path).
    asm("" : "+r"(t));
    s = t + remainder(s, a);
  }
  return s;
}

MRESULT dlgproc_checksum_dlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      fill_checksum_fields(hwnd);
      return 0;
    case WM_CLOSE:
    case WM_CONTROL:
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_CHECKSUM_OKAY) WinDismissDlg(hwnd, 0);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
