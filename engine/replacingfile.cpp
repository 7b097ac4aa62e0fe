#include "engine/replacingfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace engine {

namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name in the target's folder that no file has yet: the target's name
// with a dot before it and a random tail, so that the rename stays within
// one file system.
std::string temporary_beside(const std::string& target, unsigned attempt) {
  std::random_device seed;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(seed()) + std::to_string(attempt) + ".tmp";
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
  constexpr unsigned kAttempts = 100;
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    temporary_ = temporary_beside(target_, attempt);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    fail("Cannot create a file in the folder " + folder_of(target_), errno);
    temporary_.clear();
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingFile::fail(const std::string& step, int error) {
  if (problem_.empty()) problem_ = step + ": " + std::strerror(error);
}

bool ReplacingFile::keep_attributes_of(const struct stat& original) {
  if (!problem_.empty()) return false;
  if (::fchmod(fd_, original.st_mode & 07777) != 0) {
    fail("Cannot give the new file the original's permissions", errno);
    return false;
  }
  if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
    if (::fchown(fd_, original.st_uid, original.st_gid) != 0) {
      // Not ours to give away: the file stays ours.
    }
  }
  return true;
}

bool ReplacingFile::write(std::string_view bytes) {
  while (problem_.empty() && !bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      fail("Cannot write " + temporary_, put < 0 ? errno : EIO);
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return problem_.empty();
}

bool ReplacingFile::commit() {
  if (!problem_.empty()) return false;
  if (::fsync(fd_) != 0) fail("Cannot flush " + temporary_ + " to the disk", errno);
  if (problem_.empty() && ::fstat(fd_, &written_) != 0) fail("Cannot read back " + temporary_, errno);
  if (::close(fd_) != 0) fail("Cannot write " + temporary_, errno);
  fd_ = -1;
  if (!problem_.empty()) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("Cannot replace " + target_, errno);
    return false;
  }
  temporary_.clear();
  // The rename reaches the disk with the folder. The file is in place by now
  // whatever this says, so a folder that cannot be flushed is no failure.
  const int folder = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace engine
