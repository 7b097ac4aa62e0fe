// Hex comparison against `cmp -l` on the same pair of files: two files of the
// same size (1 GiB unless a size in MiB is given) that differ in one byte in
// the middle. Ours is the whole way a Compare takes: both files loaded into
// images, the worker run to its end with the view's requests served on this
// thread. Data go to /tmp and are deleted at the end.
#include "engine/hexcompare.h"
#include "engine/loadfile.h"
#include "engine/runcontrol.h"
#include "pm/controls.h"
#include "pm/headless/headless.h"
#include "shell/hexview.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kDir = "/tmp/veldrift-bench-hex";
bool hexDone = false;

MRESULT bench_main(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_HEX_ALLOC_RECORDS:
      hex_alloc_records();
      break;
    case UM_HEX_INSERT_RECORDS:
      hex_insert_records();
      break;
    case UM_HEX_DONE:
      hexDone = true;
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void write_files(const std::string& oldName, const std::string& newName, std::uint64_t size) {
  std::vector<std::uint64_t> chunk(1 << 17);  // 1 MiB
  std::uint64_t x = 88172645463325252ull;
  std::FILE* o = std::fopen(oldName.c_str(), "wb");
  std::FILE* n = std::fopen(newName.c_str(), "wb");
  if (!o || !n) {
    std::perror("bench data");
    std::exit(2);
  }
  const std::uint64_t middle = size / 2;
  for (std::uint64_t done = 0; done < size;) {
    for (auto& w : chunk) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      w = x;
    }
    const std::uint64_t bytes = std::min<std::uint64_t>(size - done, chunk.size() * 8);
    std::fwrite(chunk.data(), 1, bytes, o);
    if (middle >= done && middle < done + bytes) reinterpret_cast<unsigned char*>(chunk.data())[middle - done] ^= 0x5A;
    std::fwrite(chunk.data(), 1, bytes, n);
    done += bytes;
  }
  std::fclose(o);
  std::fclose(n);
}

double loadSeconds = 0;  // of the last run

// Loads both files and runs the worker to its end; returns the rows shown.
size_t run_ours(const std::string& oldName, const std::string& newName) {
  std::snprintf(sz_OldFileName_EF, sizeof sz_OldFileName_EF, "%s", oldName.c_str());
  std::snprintf(sz_NewFileName_EF, sizeof sz_NewFileName_EF, "%s", newName.c_str());
  const auto start = Clock::now();
  if (loadfile() != 0) {
    std::fprintf(stderr, "cannot load the bench data: %s\n", loadfile_error_reason());
    std::exit(2);
  }
  loadSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  hexDone = false;
  stop_requested = 0;
  TID tid = 0;
  DosCreateThread(&tid, hexcompare, 0, 0, 4096);
  pm::headless::runUntil([] { return hexDone; }, std::chrono::minutes(10));
  DosWaitThread(&tid, DCWW_WAIT);
  const size_t rows = pm::window(hwnd_container)->as<pm::ContainerData>()->records.size();
  reset_hex();
  release_images();
  return rows;
}

// Runs cmp -l; returns the number of differing bytes it lists.
size_t run_cmp(const std::string& oldName, const std::string& newName) {
  const std::string command = "cmp -l '" + oldName + "' '" + newName + "'";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return 0;
  size_t lines = 0;
  char line[256];
  while (std::fgets(line, sizeof line, p)) ++lines;
  pclose(p);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  const std::uint64_t size = mib << 20;
  std::filesystem::create_directories(kDir);
  const std::string oldName = (kDir / "old.bin").string();
  const std::string newName = (kDir / "new.bin").string();
  write_files(oldName, newName, size);

  WinInitialize(0);
  WinRegisterClass(0, "BenchMain", bench_main, 0, 0);
  hwndmain = WinCreateWindow(HWND_DESKTOP, "BenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
  hwnd_container = WinCreateWindow(hwndmain, WC_CONTAINER, "", CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 0, 0,
                                   hwndmain, HWND_TOP, 120, nullptr, nullptr);
  define_container();
  hexdisp_cnt = 10;
  hexshowalldata = 0;

  size_t rows = 0, listed = 0;
  const int runs = 3;
  const double cmpSeconds = best_of(runs, [&] { listed = run_cmp(oldName, newName); });
  double bestLoad = 1e300;
  const double ourSeconds = best_of(runs, [&] {
    rows = run_ours(oldName, newName);
    bestLoad = std::min(bestLoad, loadSeconds);
  });

  std::filesystem::remove_all(kDir);
  std::printf("hex comparison of two %llu MiB files differing in one byte (best of %d)\n",
              static_cast<unsigned long long>(mib), runs);
  std::printf("  cmp -l         %8.3f s  (%zu byte listed)\n", cmpSeconds, listed);
  std::printf("  veldrift hex   %8.3f s  (load and compare; %zu rows shown)\n", ourSeconds, rows);
  std::printf("    of which loading both images at best %.3f s, comparing about %.3f s\n", bestLoad,
              ourSeconds - bestLoad);
  std::printf("  ratio veldrift/cmp  %.2f  (aim: at most 2.00)\n", ourSeconds / cmpSeconds);
  // The differing row and the row behind the last full row.
  return (rows == 2 && listed == 1) ? 0 : 1;
}
