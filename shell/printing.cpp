#include "shell/printing.h"

#include "print/print.h"
#include "run/format.h"
#include "shell/program.h"

#include <cstring>
#include <string>

namespace {

void tell(const print::Failure& failure, HWND owner) {
  if (!failure) return;
  const std::string text = failure.what + "\n" + failure.why;
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Print", 0, MB_OK | MB_ERROR);
}

// The names as loading leaves them in their buffers. A name the window took
// as typed (its field lost the focus to the menu) prints as it does after a
// Compare and in batch mode.
std::string headers(const FileNames& names) {
  return run::file_headers({names.sz_OldFileName_EF, strnlen(names.sz_OldFileName_EF, kFileNameBufferSize)},
                           {names.sz_NewFileName_EF, strnlen(names.sz_NewFileName_EF, kFileNameBufferSize)});
}

}  // namespace

void print_lb(const Program& program) {
  tell(print::print_text(headers(program.names), program.results.text), program.window.hwndmain);
}

void print_hex(const Program& program) {
  // An aligned run prints what batch mode writes for it.
  if (program.results.hex_aligned) {
    const run::AlignedResults& aligned = program.results.aligned;
    // Its rows are read from the files, as the plain hex rows are.
    if (const std::string changed = run::changed_files_text(aligned.changed()); !changed.empty()) {
      tell({"Nothing was printed: " + changed + " changed after the comparison.",
            "Compare the files again to print their rows."},
           program.window.hwndmain);
      return;
    }
    print::Failure failure =
        print::print_written(headers(program.names), [&](const print::Writer& write) { aligned.write(write); });
    if (const std::string changed = run::changed_files_text(aligned.changed()); !failure && !changed.empty())
      failure = {"The printout is wrong: " + changed + " changed while it was printed.",
                 "Compare the files again and print once more."};
    tell(failure, program.window.hwndmain);
    return;
  }
  tell(print::print_hex(headers(program.names), program.results.hex), program.window.hwndmain);
}
