#include <cstdio>

int main() {
  std::puts("Veldrift " VELDRIFT_VERSION);
  return 0;
}
