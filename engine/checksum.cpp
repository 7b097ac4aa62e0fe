#include "engine/checksum.h"

#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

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

constexpr size_t kChunk = 256 * 1024;

// Reads the file to its end into its sum; the file's problem tells whether
// it was read whole.
std::uint32_t sum_file(InputFile& file) {
  std::vector<char> buffer(kChunk);
  Checksum sum;
  while (size_t got = file.read(buffer)) sum.add(buffer.data(), got);
  return sum.value();
}

}  // namespace

void Checksum::add(const char* bytes, std::uint64_t length) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  std::uint32_t s = s_;
  std::uint32_t weight = weight_;
  for (std::uint64_t i = 0; i < length; ++i, ++weight) {
    const std::uint32_t a = b[i] | (b[i] == 0);
    std::uint32_t t = s + a * weight;
    // t is formed beside the remainder, and the compiler must not fold the
    // remainder in before it (which costs another add on the path of the
    // step's latency).
    asm("" : "+r"(t));
    s = t + remainder(s, a);
  }
  s_ = s;
  weight_ = weight;
}

std::uint32_t checksum(const char* bytes, std::uint64_t length) {
  Checksum sum;
  sum.add(bytes, length);
  return sum.value();
}

ChecksumOutcome checksum_files(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop) {
  ChecksumOutcome outcome;
  std::thread second;
  try {
    second = std::thread([&] { outcome.new_sum = sum_file(new_file); });
  } catch (const std::system_error&) {
    // No second thread to be had: both sums on this one.
  }
  outcome.old_sum = sum_file(old_file);
  if (second.joinable())
    second.join();
  else
    outcome.new_sum = sum_file(new_file);
  outcome.stopped = stop.load();
  if (old_file.problem() || new_file.problem()) {
    outcome.old_file = static_cast<bool>(old_file.problem());
    outcome.problem = outcome.old_file ? old_file.problem() : new_file.problem();
    if (outcome.problem.kind == FileProblem::Kind::stopped) outcome.problem = {};
  }
  return outcome;
}

}  // namespace engine
