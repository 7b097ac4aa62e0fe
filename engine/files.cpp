#include "engine/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

namespace engine {

namespace {

FileProblem::Kind kind_of_open_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileProblem::Kind::missing;
    case ENOMEM:
      return FileProblem::Kind::out_of_memory;
    default:
      return FileProblem::Kind::unreadable;
  }
}

// How long one wait for a pipe's data lasts before the stop request is
// looked at again.
constexpr int kPollMilliseconds = 20;
// A read never takes more than this at once, so a stop request is seen soon.
constexpr size_t kLargestRead = 64u << 20;

}  // namespace

namespace {

// The guard of the thread that reads mapped bytes now, if any.
thread_local sigjmp_buf* bus_guard = nullptr;

// A bus error while a guard is armed ends the guarded reading; any other is
// the system's as ever.
void on_bus_error(int signal_number, siginfo_t*, void*) {
  if (sigjmp_buf* guard = bus_guard) siglongjmp(*guard, 1);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void install_bus_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    // Not blocked while handled: the guard is left by a jump, not a return.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
  });
}

}  // namespace

void detail::arm_bus_guard(sigjmp_buf* guard) { bus_guard = guard; }

PairProblem problem_of(const InputFile& old_file, const InputFile& new_file) {
  PairProblem pair;
  pair.old_file = static_cast<bool>(old_file.problem());
  pair.problem = pair.old_file ? old_file.problem() : new_file.problem();
  if (pair.problem.kind == FileProblem::Kind::stopped) pair = {};
  return pair;
}

size_t memory_budget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return std::numeric_limits<size_t>::max() / 2;
  return static_cast<size_t>(pages) / 4 * 3 * static_cast<size_t>(page);
}

std::string FileProblem::reason() const {
  switch (kind) {
    case Kind::none:
      return {};
    case Kind::directory:
      return std::strerror(EISDIR);
    case Kind::out_of_memory:
      return "not enough memory to hold the file";
    case Kind::stopped:
      return "stopped while waiting for the file's data";
    default:
      return std::strerror(error ? error : EIO);
  }
}

// A file that is not a regular one (a named pipe, a terminal, a device) is
// opened without waiting for a writer; its reads then wait in poll, where a
// stop request ends the wait.
InputFile::InputFile(const std::string& name, const std::atomic<bool>& stop) : stop_(stop) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    problem_ = {kind_of_open_error(errno), errno};
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    problem_ = {FileProblem::Kind::directory, EISDIR};
    return;
  }
  pollable_ = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | (pollable_ ? O_NONBLOCK : 0));
  if (fd_ < 0) {
    problem_ = {kind_of_open_error(errno), errno};
    return;
  }
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    problem_ = {FileProblem::Kind::directory, EISDIR};
    return;
  }
  if (S_ISREG(st.st_mode)) {
    claimed_ = static_cast<std::uint64_t>(st.st_size);
    // A file that claims no length (as the system's own files do) is read.
    regular_ = claimed_ > 0;
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
}

InputFile::~InputFile() {
  unmap();
  if (fd_ >= 0) ::close(fd_);
}

void InputFile::unmap() {
  if (mapped_) ::munmap(mapped_, mapped_size_);
  mapped_ = nullptr;
  mapped_size_ = 0;
}

// Maps no further than the file's length now: bytes behind it cannot be read.
std::span<const char> InputFile::map_next(size_t size) {
  unmap();
  if (fd_ < 0 || problem_) return {};
  if (stop_) {
    problem_ = {FileProblem::Kind::stopped, 0};
    return {};
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    problem_ = {FileProblem::Kind::read_error, errno};
    return {};
  }
  const auto length = static_cast<std::uint64_t>(st.st_size);
  if (offset_ >= length) return {};
  const size_t count = static_cast<size_t>(std::min<std::uint64_t>(size, length - offset_));
  void* at = ::mmap(nullptr, count, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(offset_));
  if (at == MAP_FAILED && offset_ == 0 && errno != ENOMEM) {
    // A file that cannot be mapped (a kernel attribute) is read instead.
    regular_ = false;
    return {};
  }
  if (at == MAP_FAILED) {
    problem_ = {errno == ENOMEM ? FileProblem::Kind::out_of_memory : FileProblem::Kind::read_error, errno};
    return {};
  }
  install_bus_handler();
  ::madvise(at, count, MADV_SEQUENTIAL | MADV_WILLNEED);
  mapped_ = at;
  mapped_size_ = count;
  offset_ += count;
  return {static_cast<const char*>(at), count};
}

void InputFile::mapped_bytes_failed() {
  unmap();
  problem_ = {FileProblem::Kind::read_error, EIO};
}

bool InputFile::wait_for_data() {
  pollfd p{fd_, POLLIN, 0};
  while (!stop_) {
    int ready = ::poll(&p, 1, kPollMilliseconds);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) {
      problem_ = {FileProblem::Kind::read_error, errno};
      return false;
    }
  }
  problem_ = {FileProblem::Kind::stopped, 0};
  return false;
}

size_t InputFile::read(std::span<char> buffer) {
  if (fd_ < 0 || problem_ || buffer.empty()) return 0;
  if (stop_) {
    problem_ = {FileProblem::Kind::stopped, 0};
    return 0;
  }
  buffer = buffer.first(std::min(buffer.size(), kLargestRead));
  for (;;) {
    if (pollable_ && !wait_for_data()) return 0;
    ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR || errno == EAGAIN) continue;
    problem_ = {FileProblem::Kind::read_error, errno};
    return 0;
  }
}

namespace {

char* grow(char* block, size_t capacity) {
  if (capacity > memory_budget()) return nullptr;
  return static_cast<char*>(std::realloc(block, capacity));
}

}  // namespace

LoadedImage load_image(InputFile& file) {
  LoadedImage loaded;
  if (file.problem()) {
    loaded.problem = file.problem();
    return loaded;
  }
  constexpr size_t kSlack = 2;
  constexpr size_t kFirstChunk = 1 << 16;
  const std::uint64_t claimed = file.claimed_length();
  if (claimed >= memory_budget()) {
    loaded.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return loaded;
  }
  // One byte more than claimed, so that reaching the claimed end is told
  // apart from a file that grew.
  size_t capacity = std::max<size_t>(static_cast<size_t>(claimed) + 1 + kSlack, kFirstChunk);
  std::unique_ptr<char, FreeImage> block(grow(nullptr, capacity));
  size_t size = 0;
  while (block) {
    if (capacity - size <= kSlack) {
      char* bigger = grow(block.get(), capacity * 2);
      if (!bigger) {
        block.reset();
        break;
      }
      block.release();
      block.reset(bigger);
      capacity *= 2;
    }
    size_t got = file.read({block.get() + size, capacity - size - kSlack});
    if (got == 0) break;
    size += got;
  }
  if (!block) {
    loaded.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return loaded;
  }
  if (file.problem()) {
    loaded.problem = file.problem();
    return loaded;
  }
  block.get()[size] = '\n';
  block.get()[size + 1] = '\0';
  loaded.image.bytes = std::move(block);
  loaded.image.length = size;
  return loaded;
}

}  // namespace engine
