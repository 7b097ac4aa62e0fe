/*
 * Reads whole files into memory with a stamp of their size, time and content, checks such a stamp
 * against the disk later, and writes edited bytes back through a ReplacingFile. A read passes the
 * open, the type check, the memory check and read_all in turn, and the first that fails sets the
 * problem and ends it. changed_on_disk compares the cheap facts first and reads the file again
 * only when they agree. A save returns a new stamp, since the one from the read describes the
 * bytes just replaced.
 */
#include "engine/savefile.h"

#include "engine/checksum.h"
#include "engine/replacingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>

namespace engine {

namespace {

std::string sha256_of(std::string_view bytes) {
  Sha256 sha;
  sha.add(bytes.data(), bytes.size());
  return sha.hex();
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // A copy would close the same descriptor number twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the whole file behind fd into bytes; the error number, or 0.
int read_all(int fd, std::string& bytes) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      // A signal came before any byte was read, so the read is simply tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    const size_t size = static_cast<size_t>(got);
    // The caller has reserved the size fstat gave, so this asks again only when the file has grown
    // since and the append would have to reallocate.
    if (bytes.size() + size > bytes.capacity() && !memory_to_spare(bytes.size() + size)) return ENOMEM;
    bytes.append(buffer, size);
  }
}

// The file a name stands for: a symbolic link's target, so that the link stays.
std::string real_target(const std::string& name) {
  // Given a null buffer, realpath allocates the result with malloc, hence free. It fails for a
  // name that doesn't exist yet, and the name itself is then used.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : name;
}

SaveOutcome failed(const std::string& what, int error) {
  SaveOutcome outcome;
  outcome.reason = what + ": " + std::strerror(error);
  return outcome;
}

}  // namespace

const std::string& sha256_of(DiskStamp& stamp) {
  if (stamp.sha256.empty() && stamp.bytes) {
    stamp.sha256 = sha256_of(*stamp.bytes);
    stamp.bytes.reset();
  }
  return stamp.sha256;
}

FileRead read_for_editing(const std::string& name) {
  FileRead read;
  read.bytes = std::make_shared<const std::string>();
  Descriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  // The fstat is skipped after a failed open, so errno below belongs to whichever call failed.
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    read.problem = {errno == ENOENT ? FileProblem::Kind::missing : FileProblem::Kind::unreadable, errno};
    return read;
  }
  // A directory can be opened read-only without error, so it is caught here by its mode.
  if (!S_ISREG(st.st_mode)) {
    read.problem = {S_ISDIR(st.st_mode) ? FileProblem::Kind::directory : FileProblem::Kind::unreadable,
                    S_ISDIR(st.st_mode) ? EISDIR : EINVAL};
    return read;
  }
  if (!memory_to_spare(static_cast<std::uint64_t>(st.st_size))) {
    read.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return read;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  if (const int error = read_all(fd.get(), bytes)) {
    read.problem = {error == ENOMEM ? FileProblem::Kind::out_of_memory : FileProblem::Kind::read_error, error};
    return read;
  }
  read.bytes = std::make_shared<const std::string>(std::move(bytes));
  // The time was taken before the reading began, so a later write that moves it shows up as a
  // change.
  read.stamp = {read.bytes->size(), modified_ns(st), {}, read.bytes};
  return read;
}

PairRead read_pair_for_editing(const std::string& old_name, const std::string& new_name) {
  std::future<FileRead> new_file;
  try {
    new_file = std::async(std::launch::async, read_for_editing, new_name);
  } catch (const std::system_error&) {
    // No thread could be started: the files are read one after the other.
    return {read_for_editing(old_name), read_for_editing(new_name)};
  }
  FileRead old_file = read_for_editing(old_name);
  return {std::move(old_file), new_file.get()};
}

bool changed_on_disk(const std::string& name, DiskStamp& stamp) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return true;
  if (static_cast<std::uint64_t>(st.st_size) != stamp.size || modified_ns(st) != stamp.modified_ns) return true;
  // Written again within the clock's step, with the same length: only its bytes tell.
  const FileRead now = read_for_editing(name);
  // A file that can't be read now counts as changed.
  return now.problem || sha256_of(*now.bytes) != sha256_of(stamp);
}

SaveOutcome save_safely(const std::string& name, std::string_view bytes) {
  const std::string target = real_target(name);
  struct stat original;
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists && !S_ISREG(original.st_mode)) return failed("Cannot save over " + target, EINVAL);

  ReplacingFile file(target);
  if (exists) file.keep_attributes_of(original);
  file.write(bytes);
  if (!file.commit()) {
    SaveOutcome outcome;
    outcome.reason = file.problem();
    return outcome;
  }
  SaveOutcome outcome;
  outcome.saved = true;
  // The SHA-256 is worked out at once because the bytes are only a view of the caller's text,
  // which the stamp can't keep.
  outcome.stamp = {bytes.size(), modified_ns(file.written()), sha256_of(bytes), nullptr};
  return outcome;
}

}  // namespace engine
