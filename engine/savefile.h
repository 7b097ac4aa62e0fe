// Writing an edited file back safely: the whole text goes to a new file in
// the same folder, is flushed to the disk, and only then takes the original's
// place (with the original's permissions), so that a failure at any point
// leaves the original as it was. And what a file was when it was read, to
// tell that someone else changed it since.
#pragma once

#include "engine/files.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// What a file on disk was when it was read or written.
struct DiskStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // its modification time
  std::string sha256;
};

struct FileRead {
  std::string bytes;
  DiskStamp stamp;
  FileProblem problem;
};
// The file's bytes as they are, with its stamp.
FileRead read_for_editing(const std::string& name);

// The file on disk is no longer what it was (its size, time or SHA-256), or is gone.
bool changed_on_disk(const std::string& name, const DiskStamp& stamp);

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
