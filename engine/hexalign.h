// Aligned hex comparison: both files walked in step while they agree, and at
// a difference the place where they agree again is found, so that bytes
// inserted into or deleted from one file show as one insertion or deletion
// instead of every later row differing.
//
// Where they agree again is looked for near the difference first (a bounded
// window of both files), then through anchors chosen by content (a rolling
// hash over the last 64 bytes, so the same places are chosen whatever the
// shift) within kReach bytes of each file. A run of one repeated byte is
// matched by where it ends, not by its first bytes. Where nothing agrees
// again within these bounds, the next kReach bytes of both files are a
// changed run and the walk goes on behind them.
//
// Memory: up to about twice kReach bytes of each file and two tables of fixed size,
// whatever the files' size. Pipes are read as they come; nothing is read
// twice.
#pragma once

#include "engine/files.h"
#include "engine/textcompare.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace engine {

// How far past a difference the files are searched for where they agree again.
inline constexpr std::uint64_t kReach = 8 << 20;

// One difference: old bytes old_offset .. old_offset + old_length - 1 stand
// where the new file has new bytes new_offset .. new_offset + new_length - 1.
// An insertion has old_length 0, a deletion new_length 0; not both.
struct AlignedDifference {
  std::uint64_t old_offset = 0;
  std::uint64_t old_length = 0;
  std::uint64_t new_offset = 0;
  std::uint64_t new_length = 0;
  bool operator==(const AlignedDifference&) const = default;

  bool insertion() const { return old_length == 0; }
  bool deletion() const { return new_length == 0; }
};

// The bytes a run's differences account for: a changed run's bytes that pair
// with bytes of the other file count as changed, those beyond as deleted or
// inserted; so their sum is what the differences cost.
struct AlignedCounts {
  std::uint64_t differences = 0;
  std::uint64_t deleted = 0;
  std::uint64_t inserted = 0;
  std::uint64_t changed = 0;

  void add(const AlignedDifference& d);
};

// Where an aligned comparison puts its differences, in file order.
class AlignedSink {
 public:
  virtual ~AlignedSink() = default;
  // A difference with its bytes of both files (old_length and new_length
  // bytes), valid during the call only.
  virtual void difference(const AlignedDifference& d, std::span<const unsigned char> old_bytes,
                          std::span<const unsigned char> new_bytes) = 0;
  // How far the walk has come through the old file, in bytes; now and then.
  virtual void walked(std::uint64_t) {}
  // Called now and then while the files agree.
  virtual void tick() {}
  // Called once at the end of the run.
  virtual void finish() {}
};

struct AlignedOutcome {
  Verdict verdict = Verdict::same;
  bool stopped = false;
  AlignedCounts counts;
  // A file that could not be read to its end (which file: old_file).
  FileProblem problem;
  bool old_file = false;
  // Both files' lengths, as far as they were read.
  std::uint64_t old_length = 0;
  std::uint64_t new_length = 0;
};

// Reads each file once, from its start to its end. The differences turn the
// old file into the new one: between two of them (and before the first,
// after the last) both files hold the same bytes. A difference longer than
// kReach (a file's tail the other lacks) is told in pieces of kReach bytes.
// One file given as both compares equal. Throws std::bad_alloc when its
// buffers cannot be had.
AlignedOutcome compare_aligned(InputFile& old_file, InputFile& new_file, const std::atomic<bool>& stop,
                               AlignedSink& out);

}  // namespace engine
