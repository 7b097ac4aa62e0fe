#include "shell/batch.h"
#include "shell/main.h"

#include <cstdio>
#include <cstring>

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
  return veldrift_main(argc, argv);
}
