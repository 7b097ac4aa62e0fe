// A file written whole or not at all: the bytes go to a new file in the
// target's folder, which is flushed to disk and only then renamed over the
// target. Until then the target stays as it was; a write that fails leaves
// nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace run {

class ReplacingFile {
 public:
  // Creates the new file beside `target`; problem() says why when it cannot.
  explicit ReplacingFile(std::string target);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the new file unless it became the target.
  ~ReplacingFile();

  // False once a write has failed; later writes do nothing.
  bool write(std::string_view bytes);
  // Flushes the new file to disk and renames it over the target; false when
  // any step (or an earlier write) failed.
  bool commit();
  // The system's reason for the first failure; empty while all went well.
  const std::string& problem() const { return problem_; }

 private:
  void fail(int error);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  std::string problem_;
};

}  // namespace run
