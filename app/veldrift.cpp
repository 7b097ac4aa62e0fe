// The program's entry. Batch mode, --help and --version run in this process,
// which maps neither the desktop's libraries nor the printing system's (until
// a printout goes to a printer): a script's comparison starts in a few
// milliseconds and counts only its own memory. For the window, the window
// program takes this process's place with the same arguments.
#include "shell/batch.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kWindowProgram = "veldrift-window";

// The window program beside this executable (a build tree, or an install that
// keeps both in one folder), else where the install puts it.
std::string window_program() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string beside(self, static_cast<size_t>(length));
    beside = beside.substr(0, beside.rfind('/') + 1) + kWindowProgram;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return std::string(VELDRIFT_LIBEXECDIR "/") + kWindowProgram;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("Veldrift " VELDRIFT_VERSION);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return batch_main(argc - 1, argv + 1);
  const std::string program = window_program();
  execv(program.c_str(), argv);
  std::fprintf(stderr, "veldrift: the window program %s cannot be started: %s\n", program.c_str(),
               std::strerror(errno));
  return 2;
}
