// Checksum against the obvious loop with a hardware division per byte, on one
// file (1 GiB unless a size in MiB is given); both must give the same sum.
// Also a checksum run's own work, both files read and summed, against that
// loop run once per file. Data go to /tmp and are deleted at the end.
#include "engine/checksum.h"
#include "timing.h"

#include <atomic>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kFile = "/tmp/veldrift-bench-checksum.bin";

__attribute__((noinline)) std::uint32_t plain_checksum(const char* image, std::uint64_t length) {
  const auto* b = reinterpret_cast<const unsigned char*>(image);
  std::uint32_t s = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    std::uint32_t a = b[i];
    if (a == 0) a = 1;
    const std::uint32_t r = s % a;
    s = s + a * (i + 14) + r;
  }
  return s;
}

void write_file(std::uint64_t size) {
  std::FILE* f = std::fopen(kFile.c_str(), "wb");
  if (!f) {
    std::perror("bench data");
    std::exit(2);
  }
  std::vector<std::uint64_t> chunk(1 << 17);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t done = 0; done < size;) {
    for (auto& w : chunk) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      w = x;
    }
    const std::uint64_t bytes = std::min<std::uint64_t>(size - done, chunk.size() * 8);
    std::fwrite(chunk.data(), 1, bytes, f);
    done += bytes;
  }
  std::fclose(f);
}

std::vector<char> read_file() {
  std::vector<char> image(std::filesystem::file_size(kFile) + 1, '\n');
  std::FILE* f = std::fopen(kFile.c_str(), "rb");
  if (!f || std::fread(image.data(), 1, image.size() - 1, f) != image.size() - 1) {
    std::perror("bench data");
    std::exit(2);
  }
  std::fclose(f);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  write_file(mib << 20);
  std::vector<char> image = read_file();
  std::filesystem::remove(kFile);
  const std::uint64_t length = image.size() - 1;
  const int runs = 3;

  std::uint32_t plain = 0, ours = 0;
  const double plainSeconds = best_of(runs, [&] { plain = plain_checksum(image.data(), length); });
  const double ourSeconds = best_of(runs, [&] { ours = engine::checksum(image.data(), length); });

  // A checksum run reads both files (here the same file twice) and sums them side by side.
  write_file(mib << 20);
  engine::ChecksumOutcome both;
  const double dialogSeconds = best_of(runs, [&] {
    std::atomic<bool> never{false};
    engine::InputFile oldFile(kFile, never), newFile(kFile, never);
    both = engine::checksum_files(oldFile, newFile, never);
  });
  std::filesystem::remove(kFile);
  const std::string oldShown = std::to_string(static_cast<std::int32_t>(both.old_sum));
  const std::string newShown = std::to_string(static_cast<std::int32_t>(both.new_sum));

  const std::string expected = std::to_string(static_cast<std::int32_t>(plain));
  const bool same = plain == ours && oldShown == expected && newShown == expected;
  std::printf("checksum of one %llu MiB file (best of %d); sum %u, %s\n", static_cast<unsigned long long>(mib), runs,
              ours, same ? "same as the plain loop" : "DIFFERENT FROM THE PLAIN LOOP");
  std::printf("  plain loop (division per byte)  %8.3f s  %6.0f MB/s\n", plainSeconds, length / plainSeconds / 1e6);
  std::printf("  veldrift checksum               %8.3f s  %6.0f MB/s\n", ourSeconds, length / ourSeconds / 1e6);
  std::printf("  ratio plain/veldrift  %.2f  (aim: at least 2.00)\n", plainSeconds / ourSeconds);
  std::printf("checksum run, both files of %llu MiB\n", static_cast<unsigned long long>(mib));
  std::printf("  plain loop, once per file       %8.3f s\n", 2 * plainSeconds);
  std::printf("  veldrift run (side by side)     %8.3f s\n", dialogSeconds);
  std::printf("  ratio plain/veldrift  %.2f\n", 2 * plainSeconds / dialogSeconds);
  return same ? 0 : 1;
}
