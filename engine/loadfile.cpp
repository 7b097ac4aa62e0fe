// File loading: reads the old and the new file whole into memory images.
#include "engine/loadfile.h"

#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

char* oldstart = nullptr;
std::uint64_t oldlength = 0;
char* olddata = nullptr;
char* newstart = nullptr;
std::uint64_t newlength = 0;
char* newdata = nullptr;

namespace {

// errno of the last failure to open or hold a file; 0 after a good load.
int load_errno = 0;

// A name buffer's text as typed, kept before the buffer is upper-cased.
struct TypedName {
  char text[kFileNameBufferSize + 1];
};

TypedName typed_name(const char* buffer) {
  TypedName name;
  size_t n = strnlen(buffer, kFileNameBufferSize);
  std::memcpy(name.text, buffer, n);
  name.text[n] = '\0';
  return name;
}

// a..z become A..Z; every other byte, 0x80..0xFF included, stays.
void upper_case(char* buffer) {
  for (size_t i = 0; i < kFileNameBufferSize && buffer[i] != '\0'; ++i)
    if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 0x20);
}

// The names as last given, before the buffers were upper-cased. Linux tells
// names apart by case, so a buffer still holding the upper-cased form of the
// name last given (a second Compare with nothing retyped) opens that name.
TypedName old_given{};
TypedName new_given{};

TypedName name_as_given(const char* buffer, TypedName& given) {
  TypedName upper = given;
  upper_case(upper.text);
  if (std::strcmp(upper.text, buffer) != 0) given = typed_name(buffer);
  return given;
}

// A file loaded, or being loaded, into its image.
struct Image {
  char* start = nullptr;
  std::uint64_t length = 0;
  bool filled = false;  // the file's bytes are already in the image
};

// Opens a file for reading; -1 (with load_errno set) when it cannot be
// opened or is a directory, which has no bytes to compare.
int open_file(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    load_errno = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    load_errno = EISDIR;
    return -1;
  }
  return fd;
}

// A large image is filled with fewer page faults in large pages; where the
// system has none to give, nothing changes.
void ask_for_large_pages(char* block, size_t size) {
  constexpr size_t kLarge = 8u << 20;
  if (size < kLarge) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  uintptr_t last = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The image block: the file's bytes, the line feed at byte length, and the
// NUL behind the image. Null when the memory cannot be had.
char* allocate_image(std::uint64_t length) {
  if (length > std::numeric_limits<size_t>::max() - 2) return nullptr;
  auto* image = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 2));
  if (!image) return nullptr;
  ask_for_large_pages(image, static_cast<size_t>(length));
  image[length] = '\n';
  image[length + 1] = '\0';
  return image;
}

// Reads up to length bytes into the image. Bytes the file does not deliver
// (it shrank, or a read failed) stay line feeds, as if the block had been
// filled with them before the read.
void read_image(int fd, Image& image) {
  constexpr std::uint64_t kChunk = 1u << 30;
  std::uint64_t done = 0;
  while (done < image.length) {
    size_t want = static_cast<size_t>(std::min(image.length - done, kChunk));
    ssize_t got = ::read(fd, image.start + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  if (done < image.length) std::memset(image.start + done, '\n', static_cast<size_t>(image.length - done));
  image.filled = true;
}

// Reads a file that cannot be sized by seeking (a pipe) to its end, growing
// the image as it goes. False when the memory cannot be had.
bool read_to_end(int fd, Image& image) {
  size_t capacity = 1u << 20;
  size_t size = 0;
  char* block = static_cast<char*>(std::malloc(capacity));
  if (!block) return false;
  for (;;) {
    if (capacity - size < 2 + 4096) {
      char* grown = capacity <= std::numeric_limits<size_t>::max() / 2
                        ? static_cast<char*>(std::realloc(block, capacity * 2))
                        : nullptr;
      if (!grown) {
        std::free(block);
        return false;
      }
      block = grown;
      capacity *= 2;
    }
    ssize_t got = ::read(fd, block + size, capacity - size - 2);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  block[size] = '\n';
  block[size + 1] = '\0';
  image.start = block;
  image.length = size;
  image.filled = true;
  return true;
}

// Takes the file's length by seeking to its end and back, and allocates its
// image; a file that cannot be sized so is read whole here instead. False
// (with load_errno set) when the memory for the image cannot be had.
bool size_and_allocate(int fd, Image& image) {
  off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) {
    if (read_to_end(fd, image)) return true;
    load_errno = ENOMEM;
    return false;
  }
  ::lseek(fd, 0, SEEK_SET);
  image.length = static_cast<std::uint64_t>(end);
  image.start = allocate_image(image.length);
  if (image.start) return true;
  load_errno = ENOMEM;
  return false;
}

void report(ULONG message) { WinPostMsg(hwndmain, message, 0, 0); }

}  // namespace

SHORT loadfile() {
  release_images();
  load_errno = 0;

  TypedName old_name = name_as_given(sz_OldFileName_EF, old_given);
  TypedName new_name = name_as_given(sz_NewFileName_EF, new_given);
  upper_case(sz_OldFileName_EF);
  upper_case(sz_NewFileName_EF);

  int oldfile = open_file(old_name.text);
  if (oldfile < 0) {
    report(UM_OLDFILE_ERROR);
    return -1;
  }
  Image old_image;
  if (!size_and_allocate(oldfile, old_image)) {
    ::close(oldfile);
    report(UM_OLDFILE_ERROR);
    return -1;
  }

  int newfile = open_file(new_name.text);
  Image new_image;
  if (newfile < 0 || !size_and_allocate(newfile, new_image)) {
    ::close(oldfile);
    if (newfile >= 0) ::close(newfile);
    std::free(old_image.start);
    report(UM_NEWFILE_ERROR);
    return -1;
  }

  if (!old_image.filled) read_image(oldfile, old_image);
  if (!new_image.filled) read_image(newfile, new_image);
  ::close(oldfile);
  ::close(newfile);

  oldstart = old_image.start;
  oldlength = old_image.length;
  olddata = oldstart;
  newstart = new_image.start;
  newlength = new_image.length;
  newdata = newstart;
  return 0;
}

void release_images() {
  std::free(oldstart);
  std::free(newstart);
  oldstart = olddata = nullptr;
  newstart = newdata = nullptr;
  oldlength = newlength = 0;
}

const char* loadfile_error_reason() { return load_errno ? std::strerror(load_errno) : ""; }
