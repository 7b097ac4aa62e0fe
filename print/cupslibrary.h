// The printing system's client library, loaded when a printout first goes to
// a printer: a program that only compares (batch mode writing to standard
// output, most runs of the window) never maps it, nor the libraries it pulls
// in (TLS, Kerberos, service discovery).
#pragma once

#include <cups/cups.h>

#include <string>

namespace print {

class CupsLibrary {
 public:
  // Loads the library; false, with why(), when it cannot be had.
  bool load();
  const std::string& why() const { return why_; }

  decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&::cupsFreeDests) freeDests = nullptr;
  decltype(&::cupsCreateJob) createJob = nullptr;
  decltype(&::cupsStartDocument) startDocument = nullptr;
  decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&::cupsFinishDocument) finishDocument = nullptr;
  decltype(&::cupsCancelJob2) cancelJob = nullptr;
  decltype(&::cupsLastErrorString) lastErrorString = nullptr;

 private:
  bool loaded_ = false;
  std::string why_;
};

}  // namespace print
