/*
 * Buffers a printout, turns line feeds into CR LF and hands the bytes to a stdio file or an open
 * CUPS job. open() picks one of the two and sets file_ or jobId_, write() collects text in
 * pending_, and flush() passes it to send(). The first failed write stays in failed_ and error_
 * and later output is dropped, so a caller may write on and learn the outcome from close().
 * Neither field is reset, so a stream serves one printout.
 */
#include "print/printerstream.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

namespace print {
namespace {

// Output is handed to the device in pieces of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

std::string systemError(const char* path) {
  return std::string(path) + ": " + std::generic_category().message(errno);
}

// While it lives, a write to a pipe that nobody reads any more fails with
// EPIPE on this thread instead of killing the program with SIGPIPE. The
// signal such a write raises is taken back before the old mask returns.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    // A SIGPIPE that was pending before the guard began is not ours and stays pending. Otherwise
    // the zero timeout takes back what is there without waiting.
    if (!wasPending_) {
      timespec none{};
      while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Opens path for writing, never waiting: a named pipe that nobody reads
// fails (ENXIO) instead of blocking the window until someone does.
std::FILE* openForWriting(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode is wanted for the open alone. Left on, a write to a full pipe would fail
  // with EAGAIN instead of waiting for the reader.
  std::FILE* file = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, "wb");
  if (!file) {
    // close() may change errno, which openFile still reads to word its message.
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

PrinterStream::~PrinterStream() {
  SigpipeHeld held;
  if (jobId_) cups_.cancelJob(CUPS_HTTP_DEFAULT, device_.c_str(), jobId_, 0);
  if (file_ && ownsFile_) std::fclose(file_);
}

bool PrinterStream::open(const char* title) {
  const char* path = std::getenv("VELDRIFT_PRINTER");
  if (path && *path) return openFile(path);
  return openCupsJob(title);
}

bool PrinterStream::openFile(const char* path) {
  if (std::strcmp(path, "-") == 0) {
    file_ = stdout;
    ownsFile_ = false;
    device_ = "standard output";
    return true;
  }
  // Binary: this stream makes the CR LF itself.
  file_ = openForWriting(path);
  if (!file_) {
    error_ = errno == ENXIO ? std::string(path) + ": nothing reads from this pipe" : systemError(path);
    return false;
  }
  ownsFile_ = true;
  device_ = path;
  return true;
}

bool PrinterStream::openCupsJob(const char* title) {
  if (!cups_.load()) {
    error_ = cups_.why();
    return false;
  }
  cups_dest_t* dest = cups_.getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) {
    error_ = std::string("No default printer is set up: ") + cups_.lastErrorString();
    return false;
  }
  // Copied because dest is freed below, while messages and later calls still need the name.
  device_ = dest->name;
  int jobId = cups_.createJob(CUPS_HTTP_DEFAULT, dest->name, title, dest->num_options, dest->options);
  cups_.freeDests(1, dest);
  if (jobId == 0) {
    error_ = "The printer " + device_ + " did not accept a job: " + cups_.lastErrorString();
    return false;
  }
  if (cups_.startDocument(CUPS_HTTP_DEFAULT, device_.c_str(), jobId, title, CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    error_ = "The printer " + device_ + " did not accept a job: " + cups_.lastErrorString();
    // Cancelled only after the message is made, since this call sets the library's last error
    // anew. jobId_ is still 0, so the destructor will not cancel a second time.
    cups_.cancelJob(CUPS_HTTP_DEFAULT, device_.c_str(), jobId, 0);
    return false;
  }
  jobId_ = jobId;
  return true;
}

void PrinterStream::write(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
    pending_.append(text.substr(start, lf - start));
    pending_.append("\r\n");
    start = lf + 1;
  }
  pending_.append(text.substr(start));
  // Checked after the whole text is added, so a piece can be larger than kFlushSize.
  if (pending_.size() >= kFlushSize) flush();
}

void PrinterStream::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring call uses up args, so the second call needs its own copy.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::vector<char> line(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, again);
    write(std::string_view(line.data(), static_cast<std::size_t>(length)));
  }
  va_end(again);
}

void PrinterStream::flush() {
  if (!pending_.empty()) send(pending_.data(), pending_.size());
  pending_.clear();
}

void PrinterStream::send(const char* data, std::size_t length) {
  // Keeps the first error: nothing is sent after it that could replace its message.
  if (failed_) return;
  SigpipeHeld held;
  if (file_) {
    if (std::fwrite(data, 1, length, file_) != length) fail(systemError(device_.c_str()));
  } else if (jobId_) {
    if (cups_.writeRequestData(CUPS_HTTP_DEFAULT, data, length) != HTTP_STATUS_CONTINUE)
      fail("The printer " + device_ + " stopped taking the printout: " + cups_.lastErrorString());
  }
}

void PrinterStream::fail(std::string what) {
  failed_ = true;
  error_ = std::move(what);
}

bool PrinterStream::close() {
  flush();
  SigpipeHeld held;
  if (file_) {
    if (std::fflush(file_) != 0 && !failed_) fail(systemError(device_.c_str()));
    // ownsFile_ is tested first, so an owned file is closed even after a failure; failed_ only
    // decides whether a new error is recorded.
    if (ownsFile_ && std::fclose(file_) != 0 && !failed_) fail(systemError(device_.c_str()));
    // Standard output stays open: what it did not take must not open the next printout.
    if (!ownsFile_ && failed_) {
      __fpurge(file_);
      std::clearerr(file_);
    }
    file_ = nullptr;
  } else if (jobId_) {
    // A job that lost data is cancelled instead of being finished as if it were whole.
    if (failed_) {
      cups_.cancelJob(CUPS_HTTP_DEFAULT, device_.c_str(), jobId_, 0);
    } else if (cups_.finishDocument(CUPS_HTTP_DEFAULT, device_.c_str()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
      fail("The printer " + device_ + " did not take the end of the printout: " + cups_.lastErrorString());
    }
    // Cleared so that the destructor does not cancel a job already ended here.
    jobId_ = 0;
  }
  return !failed_;
}

}  // namespace print
