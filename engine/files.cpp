#include "engine/files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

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

namespace {

// A field of /proc/meminfo ("MemAvailable:"), in bytes; nullopt when the
// system does not tell.
std::optional<std::uint64_t> meminfo(std::string_view field) {
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[8192];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  const std::string_view all(text, static_cast<size_t>(got));
  const size_t at = all.find(field);
  if (at == std::string_view::npos) return std::nullopt;
  std::uint64_t kib = 0;
  const char* digits = all.data() + at + field.size();
  while (*digits == ' ') ++digits;
  std::from_chars(digits, all.data() + all.size(), kib);
  return kib * 1024;
}

// What the address-space limit leaves to grow into; nullopt without a limit.
std::optional<std::uint64_t> address_space_left() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  std::uint64_t pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "re")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// The machine's memory kept for everything else: 1/32 of it, at least 64 MiB
// and at most 1 GiB.
std::uint64_t margin(std::uint64_t total) { return std::clamp<std::uint64_t>(total / 32, 64ull << 20, 1ull << 30); }

}  // namespace

bool memory_to_spare(std::uint64_t bytes) {
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t total =
      meminfo("MemTotal:").value_or(static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * page);
  // Without MemAvailable (an old or unusual kernel), three quarters of the machine.
  const std::uint64_t available = meminfo("MemAvailable:").value_or(total / 4 * 3);
  std::uint64_t room = available > margin(total) ? available - margin(total) : 0;
  if (std::optional<std::uint64_t> left = address_space_left()) room = std::min(room, *left);
  return bytes <= room;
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
    case Kind::without_end:
      return "file without end: it gave more than the memory available";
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
  if (::fstat(fd_, &st) != 0) {
    problem_ = {FileProblem::Kind::unreadable, errno};
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    problem_ = {FileProblem::Kind::directory, EISDIR};
    return;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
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

bool InputFile::shrank_below_mapping() const {
  struct stat st;
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < offset_;
}

bool InputFile::same_file_as(const InputFile& other) const {
  return fd_ >= 0 && other.fd_ >= 0 && device_ == other.device_ && inode_ == other.inode_;
}

std::int64_t modified_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Takes the descriptor: the file it names, if it is a regular file.
std::shared_ptr<const ComparedFile> ComparedFile::regular(int fd) {
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<const ComparedFile>(
      new ComparedFile(fd, static_cast<std::uint64_t>(st.st_size), modified_ns(st)));
}

std::shared_ptr<const ComparedFile> ComparedFile::of(const InputFile& file) {
  if (file.fd_ < 0 || !file.mappable()) return nullptr;
  return regular(::fcntl(file.fd_, F_DUPFD_CLOEXEC, 0));
}

std::shared_ptr<const ComparedFile> ComparedFile::open(const std::string& name) {
  return regular(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

ComparedFile::ComparedFile(int fd, std::uint64_t length, std::int64_t modified)
    : fd_(fd), length_(length), modified_ns_(modified) {}

ComparedFile::~ComparedFile() { ::close(fd_); }

bool ComparedFile::changed() const {
  struct stat st;
  return ::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != length_ ||
         modified_ns(st) != modified_ns_;
}

bool ComparedFile::read(std::uint64_t offset, std::span<unsigned char> to) const {
  if (offset > length_ || to.size() > length_ - offset) return false;
  for (size_t done = 0; done < to.size();) {
    const ssize_t got = ::pread(fd_, to.data() + done, to.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  // Looked at after reading: a change made while the bytes were read shows.
  return !changed();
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

// The block made `capacity` bytes long from `had`; null when that much
// cannot be had (the block then stays as it was). A large block is asked to
// be held in the system's large pages: the file is read into it from its
// first byte to its last, and in small pages the reading would take a fault
// for every 4 KiB. A new large block starts on a large page: the system
// copies a file's bytes into a block that does not start on a page at less
// than half the speed, and the large pages then cover the block from its
// first byte. Its last part, less than a large page, stays in small pages,
// so that no more is taken than the block holds.
char* grow(char* block, size_t had, size_t capacity) {
  if (!memory_to_spare(capacity - had)) return nullptr;
  constexpr size_t kLargePage = size_t{2} << 20;
  const bool large = capacity >= 2 * kLargePage;
  char* grown = nullptr;
  if (block || !large) {
    grown = static_cast<char*>(std::realloc(block, capacity));
  } else if (void* at = nullptr; posix_memalign(&at, kLargePage, capacity) == 0) {
    grown = static_cast<char*>(at);
  }
  if (grown && large) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(grown) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(grown) + capacity) / kLargePage * kLargePage;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  return grown;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Whether the bytes are UTF-8 as the standard allows it: no overlong form,
// no surrogate, nothing past U+10FFFF. Runs of ASCII are passed eight at once.
bool valid_utf8(const unsigned char* p, size_t size) {
  const unsigned char* end = p + size;
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    size_t follow;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) <= follow || p[1] < low || p[1] > high) return false;
    for (size_t i = 2; i <= follow; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += follow + 1;
  }
  return true;
}

char* put_utf8(char* out, std::uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// The UTF-16 text behind the mark, decoded into a new block as UTF-8 with
// the line feed and the NUL behind it. A unit that stands for no character
// (an unpaired surrogate, a last odd byte) becomes U+FFFD and is counted, so
// nothing of the file goes unseen. Null when the block cannot be had.
std::unique_ptr<char, FreeImage> decode_utf16(const unsigned char* text, size_t size, bool little_endian,
                                              LoadedImage& loaded, size_t& decoded) {
  // Each unit gives at most three bytes; a pair of units four.
  const size_t units = size / 2;
  const size_t most = units * 3 + (size % 2 ? 3 : 0) + 2;
  if (!memory_to_spare(most)) return nullptr;
  std::unique_ptr<char, FreeImage> block(static_cast<char*>(std::malloc(most)));
  if (!block) return nullptr;
  auto unit = [&](size_t i) -> std::uint32_t {
    const unsigned char a = text[2 * i], b = text[2 * i + 1];
    return little_endian ? a | (b << 8) : (a << 8) | b;
  };
  char* out = block.get();
  for (size_t i = 0; i < units; ++i) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      ++loaded.form.replaced;
    }
    out = put_utf8(out, c);
  }
  if (size % 2) {
    out = put_utf8(out, kReplacement);
    ++loaded.form.replaced;
    loaded.form.odd_length = true;
  }
  decoded = static_cast<size_t>(out - block.get());
  return block;
}

// The bits set in a mask that has few, one at a time: without a population
// count instruction (not in the x86-64 baseline) this is the quickest way.
size_t few_bits(std::uint32_t mask) {
  size_t count = 0;
  for (; mask; mask &= mask - 1) ++count;
  return count;
}

// What one pass over a text finds: its line feeds, those with a carriage
// return before them apart, and its first byte of 0x80 or above (null when
// it has none: the text is ASCII, and so UTF-8).
struct TextSweep {
  size_t bare_feeds = 0;
  size_t crlf_feeds = 0;
  const unsigned char* first_high = nullptr;
};

// Thirty-two bytes at a time where the processor has SSE2 (x86-64 always
// does): a bit for each byte that is a line feed, one for each carriage
// return, and whether any byte has its high bit set.
TextSweep sweep_text(const char* text, size_t size) {
  TextSweep found;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + size;
  unsigned cr_before = 0;  // 1 when the byte before p is a carriage return
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; end - p >= 32; p += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    if (!found.first_high && _mm_movemask_epi8(_mm_or_si128(a, b))) found.first_high = p;
    const auto feeds = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, feed))) |
                       static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, feed))) << 16;
    const auto crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, cr))) |
                     static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, cr))) << 16;
    if (feeds) {
      const std::uint32_t after_cr = feeds & (crs << 1 | cr_before);
      found.crlf_feeds += few_bits(after_cr);
      found.bare_feeds += few_bits(feeds ^ after_cr);
    }
    cr_before = crs >> 31;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n') ++(cr_before ? found.crlf_feeds : found.bare_feeds);
    cr_before = *p == '\r';
    if (*p >= 0x80 && !found.first_high) found.first_high = p;
  }
  return found;
}

LineEnds line_ends_of(const TextSweep& found) {
  if (found.bare_feeds && found.crlf_feeds) return LineEnds::mixed;
  return found.crlf_feeds ? LineEnds::crlf : found.bare_feeds ? LineEnds::lf : LineEnds::none;
}

bool starts_with(const char* block, size_t size, std::string_view mark) {
  return size >= mark.size() && std::string_view(block, mark.size()) == mark;
}

// What the start of a file's bytes told of their encoding.
enum class Mark { none, taken, no_memory };

// Takes a byte-order mark at the start of the bytes read: a UTF-16 text
// decoded, a UTF-8 mark dropped, the image's encoding set. No memory when
// the decoded text cannot be held; none when the bytes have no mark.
Mark take_mark(std::unique_ptr<char, FreeImage>& block, size_t& size, LoadedImage& loaded) {
  Encoding& encoding = loaded.image.encoding;
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.get());
  if (starts_with(block.get(), size, kUtf8Mark)) {
    encoding = Encoding::utf8_marked;
    std::memmove(block.get(), block.get() + kUtf8Mark.size(), size - kUtf8Mark.size());
    size -= kUtf8Mark.size();
  } else if (starts_with(block.get(), size, kUtf16LeMark) || starts_with(block.get(), size, kUtf16BeMark)) {
    const bool little = starts_with(block.get(), size, kUtf16LeMark);
    encoding = little ? Encoding::utf16le : Encoding::utf16be;
    size_t decoded = 0;
    std::unique_ptr<char, FreeImage> text = decode_utf16(bytes + 2, size - 2, little, loaded, decoded);
    if (!text) return Mark::no_memory;
    block = std::move(text);
    size = decoded;
  } else {
    return Mark::none;
  }
  return Mark::taken;
}

// The bytes read (with room for two more behind them) made the image: in its
// encoding (a file without a mark is UTF-8 when its bytes are, else
// Latin-1), the line feed and the NUL behind it. One pass over the text
// counts its line ends and finds its first byte of 0x80 or above: only from
// there on, and only without a mark, is it checked as UTF-8.
void finish_image(std::unique_ptr<char, FreeImage>& block, size_t size, LoadedImage& loaded) {
  const Mark mark = take_mark(block, size, loaded);
  if (mark == Mark::no_memory) {
    loaded.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return;
  }
  const TextSweep found = sweep_text(block.get(), size);
  if (mark == Mark::none) {
    const auto* end = reinterpret_cast<const unsigned char*>(block.get()) + size;
    const bool utf8 = !found.first_high || valid_utf8(found.first_high, static_cast<size_t>(end - found.first_high));
    loaded.image.encoding = utf8 ? Encoding::utf8 : Encoding::latin1;
  }
  loaded.form.line_ends = line_ends_of(found);
  loaded.form.encoding = loaded.image.encoding;
  block.get()[size] = '\n';
  block.get()[size + 1] = '\0';
  loaded.image.bytes = std::move(block);
  loaded.image.length = size;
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
  if (!memory_to_spare(claimed + 1 + kSlack) || claimed >= std::numeric_limits<size_t>::max() / 2) {
    loaded.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return loaded;
  }
  // One byte more than claimed, so that reaching the claimed end is told
  // apart from a file that grew.
  size_t capacity = std::max<size_t>(static_cast<size_t>(claimed) + 1 + kSlack, kFirstChunk);
  std::unique_ptr<char, FreeImage> block(grow(nullptr, 0, capacity));
  size_t size = 0;
  while (block) {
    if (capacity - size <= kSlack) {
      char* bigger = grow(block.get(), capacity, capacity * 2);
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
    // A stream that claimed no length and outgrew the memory may never end.
    const bool stream = claimed == 0;
    loaded.problem = {stream && size > 0 ? FileProblem::Kind::without_end : FileProblem::Kind::out_of_memory, ENOMEM};
    return loaded;
  }
  if (file.problem()) {
    loaded.problem = file.problem();
    return loaded;
  }
  finish_image(block, size, loaded);
  return loaded;
}

LoadedImage image_of_bytes(std::string_view bytes) {
  LoadedImage loaded;
  constexpr size_t kSlack = 2;
  std::unique_ptr<char, FreeImage> block(grow(nullptr, 0, bytes.size() + kSlack));
  if (!block) {
    loaded.problem = {FileProblem::Kind::out_of_memory, ENOMEM};
    return loaded;
  }
  std::memcpy(block.get(), bytes.data(), bytes.size());
  finish_image(block, bytes.size(), loaded);
  return loaded;
}

const char* encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8:
      return "UTF-8";
    case Encoding::utf8_marked:
      return "UTF-8 with mark";
    case Encoding::utf16le:
      return "UTF-16LE";
    case Encoding::utf16be:
      return "UTF-16BE";
    case Encoding::latin1:
      return "Latin-1";
  }
  return "";
}

const char* line_ends_name(LineEnds ends) {
  switch (ends) {
    case LineEnds::none:
      return "no line end";
    case LineEnds::lf:
      return "LF";
    case LineEnds::crlf:
      return "CR LF";
    case LineEnds::mixed:
      return "mixed";
  }
  return "";
}

}  // namespace engine
