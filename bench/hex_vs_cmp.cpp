// Hex and checksum comparisons against cmp and cksum, whole process each,
// alternating:
//   - two files of SIZE MiB (default 1024) that differ in one byte in the
//     middle: veldrift --batch hex against cmp -l (time and memory), both
//     read through a pipe (cmp may stop early when it writes to /dev/null);
//   - the same two files with every row shown (--show-all): peak memory
//     against the two files' size;
//   - the same with every row kept in the results and printed from them
//     (--print to standard output, as File > Print prints): the rows are
//     read back from the files, so peak memory stays under 64 MB; timed
//     beside cmp -l, both read through a pipe;
//   - two sparse files of BIG MiB (default 5120) that differ in their last
//     byte: hex and checksum, peak memory (the files are never held whole);
//   - the same two files with every row shown: the time to the first 4 KiB of
//     output against cmp -l's first differing byte (here its first output),
//     and the peak memory after 2 s of writing rows into a pipe.
//
//   bench_hex_vs_cmp [RUNS [SIZE [BIG]]]
//
// Data go to /tmp/veldrift-bench-hex and are deleted at the end.
#include "process.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write_random_pair(const std::string& old_path, const std::string& new_path, std::uint64_t size) {
  bench::Random random{88172645463325252ull};
  std::vector<std::uint64_t> chunk(1 << 17);  // 1 MiB
  std::ofstream o(old_path, std::ios::binary), n(new_path, std::ios::binary);
  const std::uint64_t middle = size / 2;
  for (std::uint64_t done = 0; done < size; done += chunk.size() * 8) {
    for (auto& w : chunk) w = random.next();
    const auto* bytes = reinterpret_cast<const char*>(chunk.data());
    const size_t length = static_cast<size_t>(std::min<std::uint64_t>(chunk.size() * 8, size - done));
    o.write(bytes, static_cast<std::streamsize>(length));
    if (middle >= done && middle < done + length) {
      std::vector<char> changed(bytes, bytes + length);
      changed[middle - done] ^= 0x5A;
      n.write(changed.data(), static_cast<std::streamsize>(length));
    } else {
      n.write(bytes, static_cast<std::streamsize>(length));
    }
  }
}

// Files of holes but for their last byte: they take no room and read fast.
void write_sparse_pair(const std::string& old_path, const std::string& new_path, std::uint64_t size) {
  for (const auto& [path, last] : {std::pair{old_path, 'a'}, std::pair{new_path, 'b'}}) {
    { std::ofstream(path, std::ios::binary) << ""; }
    std::filesystem::resize_file(path, size - 1);
    std::ofstream(path, std::ios::binary | std::ios::app) << last;
  }
}

// Ours alone: the median peak memory of `runs` runs.
bool memory_only(const char* title, const std::vector<std::string>& ours, int runs, double files_mb) {
  std::vector<double> times, peaks;
  for (int i = 0; i < runs; ++i) {
    bench::Measure m = bench::run(ours);
    if (m.status < 0 || m.status > 1) {
      std::fprintf(stderr, "%s: run failed (%d)\n", title, m.status);
      return false;
    }
    times.push_back(m.seconds);
    peaks.push_back(m.peak_mb);
  }
  std::printf("%s, medians of %d: %.2f s, peak %.0f MB for %.0f MB of files (%.2f of them)\n", title, runs,
              bench::median(times), bench::median(peaks), files_mb, bench::median(peaks) / files_mb);
  std::fflush(stdout);
  return true;
}

struct FirstOutput {
  double seconds = -1;  // to the first `bytes` of output; -1 when none came
  double peak_mb = 0;   // the largest resident set while it ran
};

// Starts argv with its output into a pipe, times the first `bytes` of output,
// reads on for `more` seconds, takes the peak memory the kernel kept for it
// and ends it.
FirstOutput first_output(const std::vector<std::string>& argv, size_t bytes, double more) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int ends[2];
  if (pipe(ends) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], 1);
    close(ends[0]);
    execvp(args[0], args.data());
    std::_Exit(127);
  }
  close(ends[1]);
  FirstOutput result;
  std::vector<char> buffer(1 << 16);
  size_t got = 0;
  std::chrono::steady_clock::time_point first{};
  for (;;) {
    const ssize_t n = read(ends[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    const auto now = std::chrono::steady_clock::now();
    if (result.seconds < 0 && got >= bytes) {
      result.seconds = std::chrono::duration<double>(now - start).count();
      first = now;
    }
    if (result.seconds >= 0 && std::chrono::duration<double>(now - first).count() >= more) break;
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) result.peak_mb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  kill(pid, SIGKILL);
  close(ends[0]);
  waitpid(pid, nullptr, 0);
  return result;
}

// Ours and the peer in turn: the medians of the time to their first output and
// of their peak memory.
bool first_output_against(const char* title, const std::vector<std::string>& ours,
                          const std::vector<std::string>& peer, int runs) {
  std::vector<double> our_time, our_mem, peer_time, peer_mem;
  for (int i = 0; i < runs; ++i) {
    const FirstOutput a = first_output(ours, 4096, 2.0);
    const FirstOutput b = first_output(peer, 1, 0.0);
    if (a.seconds < 0 || b.seconds < 0) {
      std::fprintf(stderr, "%s: run %d gave no output (ours %.3f, cmp %.3f)\n", title, i + 1, a.seconds, b.seconds);
      return false;
    }
    our_time.push_back(a.seconds);
    our_mem.push_back(a.peak_mb);
    peer_time.push_back(b.seconds);
    peer_mem.push_back(b.peak_mb);
    std::printf("  %s run %d: veldrift first 4 KiB %.3f s, %.0f MB after 2 s; cmp -l first byte %.3f s, %.0f MB\n",
                title, i + 1, a.seconds, a.peak_mb, b.seconds, b.peak_mb);
  }
  std::printf("%s, medians of %d: veldrift first output %.3f s, peak %.0f MB; cmp -l %.3f s, %.0f MB; "
              "time ratio %.2f\n",
              title, runs, bench::median(our_time), bench::median(our_mem), bench::median(peer_time),
              bench::median(peer_mem), bench::median(our_time) / bench::median(peer_time));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
  const std::uint64_t big = (argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 5120) << 20;
  const std::string program = bench::program(argv[0]);
  const std::filesystem::path folder = "/tmp/veldrift-bench-hex";
  std::filesystem::create_directories(folder);
  const std::string old_path = (folder / "old.bin").string(), new_path = (folder / "new.bin").string();

  write_random_pair(old_path, new_path, size);
  std::printf("two files of %llu MiB differing in one byte\n", static_cast<unsigned long long>(size >> 20));
  bool ok = bench::compare("hex", {program, "--batch", old_path, new_path, "hex"}, {"cmp", "-l", old_path, new_path},
                           runs, "cmp -l", bench::run_through_pipe);
  ok = memory_only("hex, every row shown", {program, "--batch", "--show-all", old_path, new_path, "hex"}, 1,
                   2.0 * size / (1 << 20)) && ok;
  setenv("VELDRIFT_PRINTER", "-", 1);
  ok = bench::compare("hex, every row kept and printed",
                      {program, "--batch", "--print", "--show-all", old_path, new_path, "hex"},
                      {"cmp", "-l", old_path, new_path}, runs, "cmp -l", bench::run_through_pipe) && ok;
  unsetenv("VELDRIFT_PRINTER");

  write_sparse_pair(old_path, new_path, big);
  std::printf("two sparse files of %llu MiB differing in their last byte\n",
              static_cast<unsigned long long>(big >> 20));
  ok = bench::compare("hex, large", {program, "--batch", old_path, new_path, "hex"}, {"cmp", "-l", old_path, new_path},
                      runs, "cmp -l") && ok;
  ok = bench::compare("checksum, large", {program, "--batch", old_path, new_path, "checksum"},
                      {"cksum", old_path, new_path}, runs, "cksum") && ok;
  ok = first_output_against("hex, large, every row shown", {program, "--batch", "--show-all", old_path, new_path, "hex"},
                            {"cmp", "-l", old_path, new_path}, runs) && ok;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
