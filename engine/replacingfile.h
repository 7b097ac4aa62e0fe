// A file written whole or not at all: the bytes go to a new file in the
// target's folder, which is flushed to disk and only then renamed over the
// target. Until then the target stays as it was; a write that fails leaves
// nothing behind.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace engine {

class ReplacingFile {
 public:
  // Creates the new file beside `target`, 0666 less the umask as any new
  // file of the person's; problem() says why when it cannot.
  explicit ReplacingFile(std::string target);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the new file unless it became the target.
  ~ReplacingFile();

  // Gives the new file the permissions of `original`, and its owner and
  // group where the system lets us (as root); else the new file stays ours,
  // as with any program that writes a file anew.
  bool keep_attributes_of(const struct stat& original);
  // False once a step has failed; later writes do nothing.
  bool write(std::string_view bytes);
  // Flushes the new file to disk and renames it over the target; false when
  // any step (or an earlier one) failed.
  bool commit();
  // The first failure, naming its step and the system's reason ("Cannot
  // write NAME: No space left on device"); empty while all went well.
  const std::string& problem() const { return problem_; }
  // The new file as it reached the disk, once committed.
  const struct stat& written() const { return written_; }

 private:
  void fail(const std::string& step, int error);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  std::string problem_;
  struct stat written_ {};
};

}  // namespace engine
