// Writing an edited file back safely: the whole text goes to a new file in
// the same folder, is flushed to the disk, and only then takes the original's
// place (with the original's permissions), so that a failure at any point
// leaves the original as it was. And what a file was when it was read, to
// tell that someone else changed it since.
#pragma once

#include "engine/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What a file on disk was when it was read or written. Its SHA-256 is only
// needed when the file's size and time are still the same, which is seldom,
// so a file read is stamped with its bytes as read and the SHA-256 is worked
// out from them when first asked for (sha256_of).
struct DiskStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // its modification time
  std::string sha256;            // empty until worked out
  std::shared_ptr<const std::string> bytes;  // as read, while sha256 is not worked out
};

// The stamp's SHA-256, worked out from its bytes the first time (which are
// then let go); empty for a stamp that has neither.
const std::string& sha256_of(DiskStamp& stamp);

struct FileRead {
  std::shared_ptr<const std::string> bytes;  // never null
  DiskStamp stamp;                           // holds the same bytes
  FileProblem problem;
};
// The file's bytes as they are, with its stamp.
FileRead read_for_editing(const std::string& name);
// Both files of a pair, read as read_for_editing reads them, the second on a
// thread of its own (where one can be had) while this one reads the first.
struct PairRead {
  FileRead old_file, new_file;
};
PairRead read_pair_for_editing(const std::string& old_name, const std::string& new_name);

// The file on disk is no longer what it was (its size, time or SHA-256), or
// is gone. Works out the stamp's SHA-256 when the size and time tell nothing.
bool changed_on_disk(const std::string& name, DiskStamp& stamp);

struct SaveOutcome {
  bool saved = false;
  std::string reason;  // why not, in words, naming the step that failed
  DiskStamp stamp;     // the file as written
};
// Writes `bytes` over the file `name` (a symbolic link's target, where the
// name is a link). The original stays untouched unless the new file reached
// the disk whole.
SaveOutcome save_safely(const std::string& name, std::string_view bytes);

}  // namespace engine
