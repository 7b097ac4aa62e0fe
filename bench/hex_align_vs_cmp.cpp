// The aligned hex comparison (--align) against cmp, whole process each,
// alternating:
//   - two random files of SIZE MiB (default 1024), the new one made from the
//     old by 1,000 insertions or deletions of 1 to 64 bytes and 1,000 changed
//     bytes: every difference found, and the time and peak memory against
//     cmp on two identical files of that size;
//   - 64 MiB of zeros against the same with "ABC" inserted at 0x25: one
//     3-byte insertion, against cmp -l on the same pair, which reads both
//     files to the end (plain cmp stops at the first difference);
//   - two unrelated random files of 64 MiB: against cmp -l on them, both
//     writing into a file (cmp writes nothing when its output is /dev/null).
//
//   bench_hex_align_vs_cmp [RUNS [SIZE]]
//
// Data go to /tmp/veldrift-bench-align and are deleted at the end.
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

void write_random(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  bench::Random random{seed};
  std::vector<std::uint64_t> chunk(1 << 17);  // 1 MiB
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t done = 0; done < size; done += chunk.size() * 8) {
    for (auto& w : chunk) w = random.next();
    const size_t length = static_cast<size_t>(std::min<std::uint64_t>(chunk.size() * 8, size - done));
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(length));
  }
}

// The new file: the old one with `edits` insertions or deletions of 1 to 64
// bytes and as many changed bytes, at distinct places at least 4 KiB apart.
void write_edited(const std::string& old_path, const std::string& new_path, std::uint64_t size, unsigned edits) {
  bench::Random random{4711};
  std::set<std::uint64_t> places;
  while (places.size() < 2 * edits) {
    const std::uint64_t at = 4096 + random.next() % (size - 8192);
    auto next = places.lower_bound(at > 4096 ? at - 4096 : 0);
    if (next == places.end() || *next > at + 4096) places.insert(at);
  }
  std::ifstream in(old_path, std::ios::binary);
  std::ofstream out(new_path, std::ios::binary);
  std::vector<char> bytes;
  std::uint64_t done = 0;
  unsigned kind = 0;
  for (std::uint64_t at : places) {
    bytes.resize(static_cast<size_t>(at - done));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    done = at;
    const unsigned length = 1 + random.below(64);
    switch (kind++ % 4) {
      case 0:  // inserted
        for (unsigned i = 0; i < length; ++i) out.put(static_cast<char>(random.next()));
        break;
      case 2:  // deleted
        in.seekg(static_cast<std::streamoff>(length), std::ios::cur);
        done += length;
        break;
      default: {  // changed
        char c;
        in.get(c);
        out.put(static_cast<char>(c ^ 0x5A));
        done += 1;
      }
    }
  }
  bytes.resize(1 << 20);
  while (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0)
    out.write(bytes.data(), in.gcount());
}

void write_zeros(const std::string& path, std::uint64_t size, std::uint64_t at, const std::string& inserted) {
  std::ofstream out(path, std::ios::binary);
  const std::vector<char> zeros(1 << 20, '\0');
  for (std::uint64_t done = 0; done < size; done += zeros.size()) {
    const size_t length = static_cast<size_t>(std::min<std::uint64_t>(zeros.size(), size - done));
    if (!inserted.empty() && at >= done && at < done + length) {
      out.write(zeros.data(), static_cast<std::streamsize>(at - done));
      out << inserted;
      out.write(zeros.data(), static_cast<std::streamsize>(length - (at - done)));
    } else {
      out.write(zeros.data(), static_cast<std::streamsize>(length));
    }
  }
}

// The "@@" lines of ours on the pair, written to a file once.
std::vector<std::string> differences_found(const std::string& program, const std::string& old_path,
                                           const std::string& new_path, const std::string& report) {
  bench::run({program, "--batch", "--align", old_path, new_path, "hex"}, report);
  std::vector<std::string> found;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("@@ ", 0) == 0) found.push_back(line);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
  const unsigned edits = 1000;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-align";
  std::filesystem::create_directories(folder);
  auto path = [&](const char* name) { return (folder / name).string(); };
  const std::string old_path = path("old.bin"), new_path = path("new.bin"), copy_path = path("copy.bin"),
                    report = path("report.txt");
  bool ok = true;

  write_random(old_path, size, 1);
  write_edited(old_path, new_path, size, edits);
  std::filesystem::copy_file(old_path, copy_path, std::filesystem::copy_options::overwrite_existing);
  const std::vector<std::string> found = differences_found(program, old_path, new_path, report);
  std::printf("%llu MiB with %u indels of 1..64 bytes and %u changed bytes: %zu differences found%s\n",
              static_cast<unsigned long long>(size >> 20), edits, edits, found.size(),
              found.size() == 2 * edits ? ", every one" : ", NOT the edits made");
  ok = found.size() == 2 * edits && ok;
  ok = bench::compare("aligned, edited pair (cmp on identical files)",
                      {program, "--batch", "--align", old_path, new_path, "hex"}, {"cmp", old_path, copy_path}, runs,
                      "cmp") && ok;
  std::filesystem::remove(copy_path);

  const std::uint64_t zeros = 64 << 20;
  write_zeros(old_path, zeros, 0, "");
  write_zeros(new_path, zeros, 0x25, "ABC");
  const std::vector<std::string> zero_found = differences_found(program, old_path, new_path, report);
  const bool one_insertion = zero_found.size() == 1 && zero_found[0] == "@@ -37,0 +37,3 @@";
  std::printf("64 MiB of zeros, ABC inserted at 0x25: %s\n",
              one_insertion ? "one 3-byte insertion" : "NOT one 3-byte insertion");
  ok = one_insertion && ok;
  ok = bench::compare("aligned, zeros", {program, "--batch", "--align", old_path, new_path, "hex"},
                      {"cmp", "-l", old_path, new_path}, runs, "cmp -l", report) && ok;

  write_random(old_path, zeros, 2);
  write_random(new_path, zeros, 3);
  ok = bench::compare("aligned, unrelated 64 MiB", {program, "--batch", "--align", old_path, new_path, "hex"},
                      {"cmp", "-l", old_path, new_path}, runs, "cmp -l", report) && ok;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
