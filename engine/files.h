// Reading the compared files: a file opened for reading, walked as a stream
// of chunks (hex, checksum) or read whole into an image (text). Every failure
// comes back as a value that says which problem and why.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace engine {

// Why a file could not be compared.
struct FileProblem {
  enum class Kind { none, missing, unreadable, directory, out_of_memory, read_error, stopped };
  Kind kind = Kind::none;
  int error = 0;  // the system's error number, where there is one

  explicit operator bool() const { return kind != Kind::none; }
  // The reason in words: the system's text for the error, or ours.
  std::string reason() const;
};

// A file open for reading, read once from its start to its end in chunks.
// Waits for data (a pipe, a terminal) end at a stop request.
class InputFile {
 public:
  // Opens a file by name; the problem is set when it cannot be opened or is
  // a directory, which has no bytes to compare.
  InputFile(const std::string& name, const std::atomic<bool>& stop);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  const FileProblem& problem() const { return problem_; }
  // The length the file claims (0 when it cannot say, as for a pipe).
  std::uint64_t claimed_length() const { return claimed_; }
  // Reads up to buffer.size() bytes; 0 at the end of the file or on a problem
  // (see problem()). Waits for a pipe's writer, but not past a stop request.
  size_t read(std::span<char> buffer);

 private:
  bool wait_for_data();

  int fd_ = -1;
  bool pollable_ = false;  // opened without waiting (a pipe): reads wait in poll
  std::uint64_t claimed_ = 0;
  const std::atomic<bool>& stop_;
  FileProblem problem_;
};

// The most memory one image or one run's results may take: three quarters
// of the machine's memory. More cannot be held, whatever the system would
// promise (a device that never runs dry ends here).
size_t memory_budget();

struct FreeImage {
  void operator()(char* p) const { std::free(p); }
};

// A file read whole: its bytes, one line feed behind them (at start[length])
// and one NUL behind that, which bounds every text read as a C string.
struct Image {
  std::unique_ptr<char, FreeImage> bytes;
  std::uint64_t length = 0;

  char* start() const { return bytes.get(); }
};

// Reads the file to its end, whatever length it claims. The problem is set
// (and the image empty) when it cannot be read or held.
struct LoadedImage {
  Image image;
  FileProblem problem;
};
LoadedImage load_image(InputFile& file);

}  // namespace engine
