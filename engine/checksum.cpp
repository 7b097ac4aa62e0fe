#include "engine/checksum.h"

#include <openssl/evp.h>

#include <array>
#include <new>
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

struct FileSums {
  std::uint32_t sum = 0;
  std::string sha256;
};

// Reads the file to its end into its sum and its hash, each chunk while it
// is in the cache; the file's problem tells whether it was read whole.
FileSums sum_file(InputFile& file, Progress* walked) {
  std::vector<char> buffer(kChunk);
  Checksum sum;
  Sha256 sha;
  std::uint64_t read = 0;
  while (size_t got = file.read(buffer)) {
    sum.add(buffer.data(), got);
    sha.add(buffer.data(), got);
    read += got;
    if (walked) walked->walked(read);
  }
  return {sum.value(), sha.hex()};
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

struct Sha256::Context {
  EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : context_(new Context) {
  context_->md = EVP_MD_CTX_new();
  if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context_->md);
    delete context_;
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_->md);
  delete context_;
}

void Sha256::add(const char* bytes, std::uint64_t length) { EVP_DigestUpdate(context_->md, bytes, length); }

std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_->md, digest, &size);
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += "0123456789abcdef"[digest[i] >> 4];
    text += "0123456789abcdef"[digest[i] & 0x0F];
  }
  return text;
}

std::uint32_t checksum(const char* bytes, std::uint64_t length) {
  Checksum sum;
  sum.add(bytes, length);
  return sum.value();
}

namespace {

// Both files' sums, the new file's on a second thread where one can be had.
void sum_both(InputFile& old_file, InputFile& new_file, Progress* old_walked, FileSums& old_sums,
              FileSums& new_sums) {
  std::thread second;
  try {
    second = std::thread([&] { new_sums = sum_file(new_file, nullptr); });
  } catch (const std::system_error&) {
    // No second thread to be had: both sums on this one.
  }
  old_sums = sum_file(old_file, old_walked);
  if (second.joinable())
    second.join();
  else
    new_sums = sum_file(new_file, nullptr);
}

}  // namespace

ChecksumOutcome checksum_files(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop,
                               Progress* old_walked) {
  ChecksumOutcome outcome;
  FileSums old_sums, new_sums;
  if (&old_file == &new_file)
    old_sums = new_sums = sum_file(old_file, old_walked);  // one file under two names: read once
  else
    sum_both(old_file, new_file, old_walked, old_sums, new_sums);
  outcome.old_sum = old_sums.sum;
  outcome.new_sum = new_sums.sum;
  outcome.old_sha256 = old_sums.sha256;
  outcome.new_sha256 = new_sums.sha256;
  outcome.stopped = stop.load();
  const PairProblem pair = problem_of(old_file, new_file);
  outcome.problem = pair.problem;
  outcome.old_file = pair.old_file;
  return outcome;
}

}  // namespace engine
