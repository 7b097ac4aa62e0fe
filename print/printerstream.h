// The printer device as a text stream: every line feed reaches the device as
// carriage return and line feed, every other byte unchanged. The device is the
// file named by VELDRIFT_PRINTER ("-" for standard output) when that is set,
// else a new job on the default CUPS destination.
#pragma once

#include "print/cupslibrary.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace print {

class PrinterStream {
 public:
  PrinterStream() = default;
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;
  // An open job that was not closed is cancelled; an open file is closed.
  ~PrinterStream();

  // Opens the device for one printout named title; false (with error()) when
  // there is no device to be had.
  bool open(const char* title);
  // Writes text, each LF as CR LF.
  void write(std::string_view text);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sends what is buffered and ends the printout; false (with error()) when
  // any write failed or the device did not accept the end of the job.
  bool close();

  const std::string& error() const { return error_; }

 private:
  bool openFile(const char* path);
  bool openCupsJob(const char* title);
  void flush();
  void send(const char* data, std::size_t length);
  void fail(std::string what);

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::string device_;  // the file's name or the job's destination, for messages
  CupsLibrary cups_;
  int jobId_ = 0;  // the open CUPS job, 0 when none
  std::string pending_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace print
