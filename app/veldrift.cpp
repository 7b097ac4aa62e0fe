// The program's entry. Batch mode, --help and --version run in this process,
// which maps neither the desktop's libraries nor the printing system's (until
// a printout goes to a printer): a script's comparison starts in a few
// milliseconds and counts only its own memory. For the window, the window
// program takes this process's place with the same arguments.
#include "app/batch.h"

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

// Writes text to standard output; false, with the reason told on standard
// error, when it could not be written whole.
bool write_out(const char* text, const char* what) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "veldrift: the %s could not be written to standard output: %s\n", what, std::strerror(errno));
  return false;
}

// The window takes no option: an option is refused here, before the window
// program starts, so it is never taken for a file name. "--" ends options.
bool window_arguments_sound(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return true;
    if (arg.size() < 2 || arg[0] != '-') continue;
    if (is_batch_option(arg.c_str()))
      std::fprintf(stderr, "veldrift: %s is a batch option; use --batch\n", arg.c_str());
    else
      std::fprintf(stderr, "veldrift: unknown option %s\n\n%s", arg.c_str(), usage_text());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) return write_out(usage_text(), "help") ? 0 : 2;
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
    return write_out("Veldrift " VELDRIFT_VERSION "\n", "version") ? 0 : 2;
  if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) return batch_main(argc - 1, argv + 1);
  if (!window_arguments_sound(argc, argv)) return 2;
  const std::string program = window_program();
  execv(program.c_str(), argv);
  std::fprintf(stderr, "veldrift: the window program %s cannot be started: %s\n", program.c_str(),
               std::strerror(errno));
  return 2;
}
