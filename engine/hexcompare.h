// Hex comparison: both files walked as streams in rows of 16 bytes; every row
// that differs, reaches past the end of either file, or (on request) every
// row is handed to the results with both files' bytes.
#pragma once

#include "engine/files.h"
#include "engine/resultstore.h"
#include "engine/textcompare.h"

#include <atomic>

namespace engine {

struct HexOptions {
  bool show_all = false;  // report every row
  bool align = false;     // match inserted and deleted bytes (engine/hexalign.h) instead of rows
};

struct HexOutcome {
  Verdict verdict = Verdict::same;
  bool stopped = false;
  // A file that could not be read to its end (which file: old_file).
  FileProblem problem;
  bool old_file = false;
};

// Reads each byte of both files once, in step. The last row is always
// reported: it lies partly or wholly past the end of the longer file. One
// file given as both (two names for one file) is read once and compares
// equal. Throws std::bad_alloc when the rows cannot be kept.
HexOutcome compare_hex(InputFile& old_file, InputFile& new_file, const HexOptions& options,
                       const std::atomic<bool>& stop, HexSink& out);

}  // namespace engine
