// Reading the compared files: a file opened for reading, walked as a stream
// of chunks (hex, checksum) or read whole into an image (text). Every failure
// comes back as a value that says which problem and why.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Why a file could not be compared.
struct FileProblem {
  // without_end: a stream (a pipe, a device) gave more than the memory that
  // can be had, and may never end.
  enum class Kind { none, missing, unreadable, directory, out_of_memory, read_error, without_end, stopped };
  Kind kind = Kind::none;
  int error = 0;  // the system's error number, where there is one

  explicit operator bool() const { return kind != Kind::none; }
  // The reason in words: the system's text for the error, or ours.
  std::string reason() const;
};

// How far a running comparison has walked through the old file, in bytes:
// published by the worker, read by the program while the run goes.
class Progress {
 public:
  void walked(std::uint64_t bytes) { walked_.store(bytes, std::memory_order_relaxed); }
  std::uint64_t walked() const { return walked_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> walked_{0};
};

// A file open for reading, read once from its start to its end in chunks.
// Waits for data (a pipe, a terminal) end at a stop request.
class ComparedFile;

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

  // A regular file can be read in place, straight from the system's cache:
  // map_next() shows the next `size` bytes (fewer at the end, none past it)
  // until the next call. Touch them only inside without_bus_error(). A file
  // that turns out not to be mappable stops being so, and is read.
  bool mappable() const { return regular_; }
  std::span<const char> map_next(size_t size);
  // Tells that the mapped bytes could not be read (the file shrank, or the
  // device failed) while they were being compared.
  void mapped_bytes_failed();
  // The file is now shorter than the end of the bytes last mapped.
  bool shrank_below_mapping() const;
  // Both names open one file: the same inode of the same device (a pipe
  // named twice, as /dev/stdin, included).
  bool same_file_as(const InputFile& other) const;

 private:
  friend class ComparedFile;
  bool wait_for_data();
  void unmap();

  int fd_ = -1;
  bool regular_ = false;
  std::uint64_t offset_ = 0;  // of the next window to map
  void* mapped_ = nullptr;
  size_t mapped_size_ = 0;
  bool pollable_ = false;  // opened without waiting (a pipe): reads wait in poll
  std::uint64_t device_ = 0, inode_ = 0;
  std::uint64_t claimed_ = 0;
  const std::atomic<bool>& stop_;
  FileProblem problem_;
};

// A file's modification time in nanoseconds.
std::int64_t modified_ns(const struct stat& st);

// A compared file kept open after its run, so that its bytes are read again
// when they are shown instead of being kept. It remembers the file's length
// and modification time when it was compared: once either differs, the file
// has changed and reads fail rather than show other bytes than were compared.
// A file renamed or replaced since stays readable as it was (it is held open).
class ComparedFile {
 public:
  // Null for a file that cannot be read again at will (a pipe, a device, a
  // file that claims no length) or when it cannot be held open.
  static std::shared_ptr<const ComparedFile> of(const InputFile& file);
  // The regular file of that name as it is now; null for anything else (a
  // pipe is not waited for) or when it cannot be opened.
  static std::shared_ptr<const ComparedFile> open(const std::string& name);
  ComparedFile(const ComparedFile&) = delete;
  ComparedFile& operator=(const ComparedFile&) = delete;
  ~ComparedFile();

  std::uint64_t length() const { return length_; }
  // Fills `to` with the bytes at `offset`, which lie inside the length; false
  // when the file has changed since or cannot be read there.
  bool read(std::uint64_t offset, std::span<unsigned char> to) const;
  bool changed() const;

 private:
  static std::shared_ptr<const ComparedFile> regular(int fd);
  ComparedFile(int fd, std::uint64_t length, std::int64_t modified_ns);
  int fd_;
  std::uint64_t length_;
  std::int64_t modified_ns_;
};

// Which of two files read side by side could not be read to its end: the old
// file's problem first. A stop is not a problem of the files: then none.
struct PairProblem {
  FileProblem problem;
  bool old_file = false;
};
PairProblem problem_of(const InputFile& old_file, const InputFile& new_file);

// Whether `bytes` more can be had: the memory the system has available now,
// less a margin kept for the rest of the machine, and within the process's
// address-space limit. What the system would promise beyond that cannot be
// held without pushing the machine into swapping or the process into the
// out-of-memory killer, so images and results ask before they grow (a device
// that never runs dry ends here).
bool memory_to_spare(std::uint64_t bytes);

// Runs f, which reads mapped bytes; false when reading them failed (the
// system's bus error, as when a mapped file shrinks). f must hold nothing
// that needs its destructor: a failure leaves it in the middle. The signal
// mask is restored on the way out, so a bus error is caught again next time
// also where the handler ran with the signal blocked (as under a sanitizer's
// own handler).
namespace detail {
void arm_bus_guard(sigjmp_buf* guard);
}
template <class F>
bool without_bus_error(F&& f) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 1)) {
    detail::arm_bus_guard(nullptr);
    return false;
  }
  detail::arm_bus_guard(&guard);
  f();
  detail::arm_bus_guard(nullptr);
  return true;
}

struct FreeImage {
  void operator()(char* p) const { std::free(p); }
};

// How a file's text is written. A file marked UTF-16 is held decoded, as
// UTF-8; a file marked UTF-8 is held without its mark; a file without a mark
// is held as it is, and shown as UTF-8 when it is valid UTF-8, else as Latin-1.
enum class Encoding { utf8, utf8_marked, utf16le, utf16be, latin1 };
enum class LineEnds { none, lf, crlf, mixed };

// A file read whole: its bytes, one line feed behind them (at start[length])
// and one NUL behind that, which bounds every text read as a C string.
struct Image {
  std::unique_ptr<char, FreeImage> bytes;
  std::uint64_t length = 0;
  Encoding encoding = Encoding::utf8;

  char* start() const { return bytes.get(); }
};

// Reads the file to its end, whatever length it claims. The problem is set
// (and the image empty) when it cannot be read or held.
// What reading a file learned of its text.
struct TextForm {
  Encoding encoding = Encoding::utf8;
  LineEnds line_ends = LineEnds::none;
  // UTF-16 code units that stand for no character (an unpaired surrogate, or
  // a last odd byte), each held as U+FFFD.
  std::uint64_t replaced = 0;
  bool odd_length = false;  // a UTF-16 file with an odd number of bytes
};
struct LoadedImage {
  Image image;
  FileProblem problem;
  TextForm form;
};
LoadedImage load_image(InputFile& file);
// The image of a file's bytes held in memory (an edited file), formed as
// load_image forms the file's.
LoadedImage image_of_bytes(std::string_view bytes);

// The encoding's name as the program shows it ("UTF-16LE", "Latin-1"), and
// the line ends' ("CR LF", "mixed").
const char* encoding_name(Encoding encoding);
const char* line_ends_name(LineEnds ends);

}  // namespace engine
