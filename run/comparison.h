// One comparison as anyone runs it: a request (the two names as given, the
// type, the options), both files opened, then read and compared on the
// calling thread into the results, and one outcome for every type.
#pragma once

#include "engine/checksum.h"
#include "engine/files.h"
#include "engine/hexalign.h"
#include "engine/hexcompare.h"
#include "engine/resultstore.h"
#include "engine/textcompare.h"
#include "run/comparetype.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace run {

struct Request {
  std::string old_name;  // as given: opened as they are
  std::string new_name;
  CompareType type = CompareType::text;
  engine::TextOptions text;
  engine::HexOptions hex;
  // A text comparison of edited files: a side's bytes as edited, compared in
  // place of its file, which is then not opened (null: the file).
  std::shared_ptr<const std::string> old_bytes, new_bytes;

  // The side is compared from bytes given, not from its file.
  bool given(bool old_file) const { return type == CompareType::text && (old_file ? old_bytes : new_bytes); }
};

// What a run found out.
struct Outcome {
  engine::Verdict verdict = engine::Verdict::same;
  bool stopped = false;
  bool out_of_memory = false;
  // A file that could not be opened or read (which one: old_file).
  engine::FileProblem problem;
  bool old_file = false;
  // A text run's blank lines passed over without a report (TextOutcome).
  std::uint64_t blank_lines_passed = 0;
  // What a text run learned of each file's encoding and line ends (set once
  // the file is read).
  std::optional<engine::TextForm> old_form, new_form;
  // A checksum run's sums and each file's SHA-256 (64 lower-case hex digits).
  std::uint32_t old_sum = 0;
  std::uint32_t new_sum = 0;
  std::string old_sha256;
  std::string new_sha256;
  // An aligned hex run's differences and their bytes, by kind.
  engine::AlignedCounts aligned;

  bool trouble() const { return out_of_memory || static_cast<bool>(problem); }
};

// Both files of a run, open. Two names for one file (the same inode, or one
// pipe named twice) open it once: it is read once and compares equal. A side
// whose bytes the request gives is not opened (its file is null).
struct OpenFiles {
  std::unique_ptr<engine::InputFile> old_file;
  std::unique_ptr<engine::InputFile> new_file;  // null when both names are one file

  engine::InputFile& new_or_old() { return new_file ? *new_file : *old_file; }
  void close() {
    old_file.reset();
    new_file.reset();
  }
};

// Opens both files of the request, the old one first; false, with the file
// and the problem in `outcome`, when one cannot be opened.
bool open_files(const Request& request, const std::atomic<bool>& stop, OpenFiles& files, Outcome& outcome);

// Where a run's results go: the text reports to a store (they point into the
// images it keeps), hex rows to a sink, a checksum run's progress; an aligned
// hex run's differences to their own sink.
struct Destinations {
  engine::TextResults* text = nullptr;
  engine::HexSink* hex = nullptr;
  engine::Progress* checksum_walked = nullptr;
  engine::AlignedSink* aligned = nullptr;
};

// Reads and compares the opened files on the calling thread and closes them.
// A stop request ends it early (outcome.stopped); running out of memory ends
// it with what was handed over (outcome.out_of_memory).
Outcome compare(const Request& request, OpenFiles& files, const Destinations& to, const std::atomic<bool>& stop);

}  // namespace run
