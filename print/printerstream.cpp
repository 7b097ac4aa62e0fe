#include "print/printerstream.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace print {
namespace {

// Output is handed to the device in pieces of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

std::string systemError(const char* path) { return std::string(path) + ": " + std::strerror(errno); }

}  // namespace

PrinterStream::~PrinterStream() {
  if (jobId_) cupsCancelJob2(CUPS_HTTP_DEFAULT, device_.c_str(), jobId_, 0);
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
  file_ = std::fopen(path, "wb");
  if (!file_) {
    error_ = systemError(path);
    return false;
  }
  ownsFile_ = true;
  device_ = path;
  return true;
}

bool PrinterStream::openCupsJob(const char* title) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) {
    error_ = std::string("No default printer is set up: ") + cupsLastErrorString();
    return false;
  }
  device_ = dest->name;
  int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title, dest->num_options, dest->options);
  cupsFreeDests(1, dest);
  if (jobId == 0) {
    error_ = "The printer " + device_ + " did not accept a job: " + cupsLastErrorString();
    return false;
  }
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, device_.c_str(), jobId, title, CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    error_ = "The printer " + device_ + " did not accept a job: " + cupsLastErrorString();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, device_.c_str(), jobId, 0);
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
  if (pending_.size() >= kFlushSize) flush();
}

void PrinterStream::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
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
  if (failed_) return;
  if (file_) {
    if (std::fwrite(data, 1, length, file_) != length) fail(systemError(device_.c_str()));
  } else if (jobId_) {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, length) != HTTP_STATUS_CONTINUE)
      fail("The printer " + device_ + " stopped taking the printout: " + cupsLastErrorString());
  }
}

void PrinterStream::fail(std::string what) {
  failed_ = true;
  error_ = std::move(what);
}

bool PrinterStream::close() {
  flush();
  if (file_) {
    if (std::fflush(file_) != 0 && !failed_) fail(systemError(device_.c_str()));
    if (ownsFile_ && std::fclose(file_) != 0 && !failed_) fail(systemError(device_.c_str()));
    file_ = nullptr;
  } else if (jobId_) {
    if (failed_) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, device_.c_str(), jobId_, 0);
    } else if (cupsFinishDocument(CUPS_HTTP_DEFAULT, device_.c_str()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
      fail("The printer " + device_ + " did not take the end of the printout: " + cupsLastErrorString());
    }
    jobId_ = 0;
  }
  return !failed_;
}

}  // namespace print
