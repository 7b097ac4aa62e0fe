// Checksum comparison: one 32-bit sum per file, each file read once as a
// stream.
#pragma once

#include "engine/files.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

// The running sum over a file's bytes: per byte b[i] (0 counting as 1),
// s = s + b[i] * (i + 14) + (s mod b[i]), all modulo 2^32.
class Checksum {
 public:
  void add(const char* bytes, std::uint64_t length);
  std::uint32_t value() const { return s_; }

 private:
  std::uint32_t s_ = 0;
  std::uint32_t weight_ = 14;  // i + 14, modulo 2^32 like every other term
};

// The sum of length bytes at once.
std::uint32_t checksum(const char* bytes, std::uint64_t length);

// A file's SHA-256, in 64 lower-case hex digits, computed as it is read.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(const char* bytes, std::uint64_t length);
  std::string hex();

 private:
  struct Context;
  Context* context_;
};

struct ChecksumOutcome {
  std::uint32_t old_sum = 0;
  std::uint32_t new_sum = 0;
  std::string old_sha256;
  std::string new_sha256;
  bool stopped = false;
  // A file that could not be read to its end (which file: old_file).
  FileProblem problem;
  bool old_file = false;
};

// Both files summed and hashed, each file read once, on a thread of its own
// where one can be had: the sum runs through every byte, so its speed is the
// latency of one step. One file given as both is read once. With old_walked, the bytes of the old file read so far
// are published there.
ChecksumOutcome checksum_files(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop,
                               Progress* old_walked = nullptr);

}  // namespace engine
