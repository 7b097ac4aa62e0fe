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
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Measure {
  double seconds = 0;
  double peak_mb = 0;  // the child's largest resident set
  int status = -1;     // its exit status
};

// Waits for the child started at `start` and measures it.
inline Measure waited_for(pid_t pid, std::chrono::steady_clock::time_point start) {
  Measure m;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mb = usage.ru_maxrss / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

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
  return waited_for(pid, start);
}

// Runs argv with standard output to a pipe that this process reads to its
// end, as a script reads a report.
inline Measure run_through_pipe(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int ends[2];
  if (pipe(ends) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    dup2(ends[1], 1);
    execvp(args[0], args.data());
    std::_Exit(127);
  }
  close(ends[1]);
  static char buffer[1 << 16];
  while (pid > 0 && read(ends[0], buffer, sizeof buffer) > 0) {
  }
  close(ends[0]);
  return waited_for(pid, start);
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
// (an exit status other than 0 or 1). `through` runs each command.
inline bool compare_through(const char* title, const std::vector<std::string>& ours,
                            const std::vector<std::string>& peer, int runs, const std::string& peer_name,
                            const std::function<Measure(const std::vector<std::string>&)>& through) {
  std::vector<double> our_time, our_mem, peer_time, peer_mem;
  for (int i = 0; i < runs; ++i) {
    Measure a = through(ours);
    Measure b = through(peer);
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

// The same, both writing their output to `out`.
inline bool compare(const char* title, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                    int runs, const std::string& peer_name, const std::string& out = "/dev/null") {
  return compare_through(title, ours, peer, runs, peer_name,
                         [&out](const std::vector<std::string>& argv) { return run(argv, out); });
}

// The same, each run by `through` (such as run_through_pipe).
inline bool compare(const char* title, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                    int runs, const std::string& peer_name, Measure (*through)(const std::vector<std::string>&)) {
  return compare_through(title, ours, peer, runs, peer_name, through);
}

// A small deterministic generator (splitmix64), so every run sees the same files.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

// The realistic text pair: CR LF lines of a 7-digit number and 8 words, a
// blank line every 20th; in the new file 0.5% of the lines changed, 0.25%
// deleted and 0.25% followed by an inserted line.
inline std::string realistic_line(Random& random, std::uint64_t number) {
  static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                                       "india", "juliet", "kilo",  "lima",  "mike", "november", "oscar", "papa"};
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07llu", static_cast<unsigned long long>(number % 10'000'000));
  std::string line = digits;
  for (int w = 0; w < 8; ++w) line += std::string(" ") + kWords[random.below(16)];
  return line;
}

inline void write_realistic(const std::string& old_path, const std::string& new_path, std::uint64_t lines) {
  Random random{20261216};
  std::ofstream old_file(old_path, std::ios::binary), new_file(new_path, std::ios::binary);
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::string line = i % 20 == 19 ? std::string() : realistic_line(random, i);
    old_file << line << "\r\n";
    const unsigned edit = random.below(2000);
    if (line.empty() || edit >= 20) {
      new_file << line << "\r\n";
    } else if (edit < 10) {  // changed
      new_file << line << " changed\r\n";
    } else if (edit < 15) {  // deleted
    } else {                 // followed by an inserted line
      new_file << line << "\r\n" << realistic_line(random, lines + i) << "\r\n";
    }
  }
}

}  // namespace bench
