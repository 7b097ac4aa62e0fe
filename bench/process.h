// Whole-process timing for the benchmarks: a command run as its own process,
// its output to a file or /dev/null, timed on the wall clock with its peak
// memory (resident set) taken from the kernel's account of the child.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Measure {
  double seconds = 0;
  double peak_mb = 0;  // the child's largest resident set
  int status = -1;     // its exit status
};

// Runs argv with standard output to `out` (a path), standard error kept.
inline Measure run(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 1);
    execvp(args[0], args.data());
    std::_Exit(127);
  }
  Measure m;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mb = usage.ru_maxrss / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The program beside this benchmark, built with it.
inline std::string program(const char* argv0) {
  std::filesystem::path self = std::filesystem::absolute(argv0);
  return (self.parent_path() / "veldrift").string();
}

// Runs ours and the peer's command in turn, `runs` times each, and prints the
// medians of time and peak memory and their ratios. False when a run fails
// (an exit status other than 0 or 1).
inline bool compare(const char* title, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                    int runs, const std::string& peer_name) {
  std::vector<double> our_time, our_mem, peer_time, peer_mem;
  for (int i = 0; i < runs; ++i) {
    Measure a = run(ours);
    Measure b = run(peer);
    if (a.status < 0 || a.status > 1 || b.status < 0 || b.status > 1) {
      std::fprintf(stderr, "%s: run %d failed (ours %d, %s %d)\n", title, i + 1, a.status, peer_name.c_str(),
                   b.status);
      return false;
    }
    our_time.push_back(a.seconds);
    our_mem.push_back(a.peak_mb);
    peer_time.push_back(b.seconds);
    peer_mem.push_back(b.peak_mb);
    std::printf("  %s run %d: veldrift %.3f s %.0f MB, %s %.3f s %.0f MB\n", title, i + 1, a.seconds, a.peak_mb,
                peer_name.c_str(), b.seconds, b.peak_mb);
  }
  const double t = median(our_time), pt = median(peer_time), m = median(our_mem), pm = median(peer_mem);
  std::printf("%s, medians of %d: veldrift %.3f s %.0f MB, %s %.3f s %.0f MB; time ratio %.2f, memory ratio %.2f\n",
              title, runs, t, m, peer_name.c_str(), pt, pm, t / pt, m / pm);
  std::fflush(stdout);
  return true;
}

// A small deterministic generator (xorshift64*).
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

}  // namespace bench
