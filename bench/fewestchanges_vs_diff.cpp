// Times the "Fewest Changes" matching (reading both files, splitting them
// into lines, classing the lines and finding the script) against GNU diff on
// the same pair, and compares the changed lines and the peak memory of both.
//
//   bench_fewestchanges_vs_diff [RUNS [realistic|distinct|shuffled|few]]
//       default 3 runs, every pair
//
// The pairs are generated into a temporary folder, always the same:
//   realistic  1,500,000 CR LF lines (about 73 MB a file), each a 7-digit
//              number and 8 words, a blank line every 20th; in the new file
//              0.5% of the lines changed, 0.25% deleted and 0.25% followed by
//              an inserted line;
//   distinct   100,000 lines each, no line of one file in the other;
//   shuffled   100,000 lines each, the new file the old file's lines in
//              another order: every line matches somewhere, few in order;
//   few        100,000 lines each, drawn at random from 16 texts: every line
//              matches in many places.
//
// Each run starts this program again as a child (--one OLD NEW) and GNU diff
// as another (output to /dev/null), one after the other; both children's
// peak memory is their ru_maxrss from wait4. The child times its own work
// and prints it; its whole process is timed too. Medians of the runs; the
// peak memory is the largest of the runs.
#include "engine/fewestchanges.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---------------------------------------------------------------------------
// The child: one comparison, timed by itself.

struct FileLines {
  std::unique_ptr<char[]> image;
  std::vector<std::string_view> lines;
};

// The file's lines without their line ends (LF or CR LF); false when it
// cannot be read.
bool read_lines(const char* path, FileLines& file) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  const off_t size = lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  file.image = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(size)) {
    const ssize_t got = read(fd, file.image.get() + done, static_cast<std::size_t>(size) - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  if (done != static_cast<std::size_t>(size)) return false;

  const char* const begin = file.image.get();
  const char* const end = begin + size;
  std::size_t count = 0;
  for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) ++count;
  file.lines.reserve(count + 1);
  for (const char* at = begin; at < end;) {
    const char* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
    const char* line_end = feed ? feed : end;
    const char* text_end = (feed && line_end > at && line_end[-1] == '\r') ? line_end - 1 : line_end;
    file.lines.emplace_back(at, static_cast<std::size_t>(text_end - at));
    at = line_end + 1;
  }
  return true;
}

// Prints the seconds of the whole comparison and of its steps (reading and
// splitting, classing, the script), the changed lines, the hunks and whether
// the script is a shortest one.
int run_one(const char* old_path, const char* new_path) {
  const auto start = Clock::now();
  FileLines old_file, new_file;
  if (!read_lines(old_path, old_file) || !read_lines(new_path, new_file)) return 2;
  const double read = seconds_since(start);
  const std::atomic<bool> no_stop{false};
  const engine::LineClasses classes = engine::classify_lines(old_file.lines, new_file.lines, {}, no_stop);
  const double classed = seconds_since(start);
  const engine::EditScript script = engine::fewest_changes(classes.old_ids, classes.new_ids, classes.count, no_stop);
  const double seconds = seconds_since(start);

  std::uint64_t changed = 0;
  for (const engine::Change& change : script.changes) changed += change.old_count + change.new_count;
  std::printf("%.6f %.6f %.6f %.6f %llu %zu %d\n", seconds, read, classed - read, seconds - classed,
              static_cast<unsigned long long>(changed), script.changes.size(), script.shortest ? 1 : 0);
  return 0;
}

// ---------------------------------------------------------------------------
// Children, timed from outside

struct ProcessRun {
  double seconds = -1;  // the whole process, wall time
  long peak_kb = 0;     // ru_maxrss
  int exit_code = -1;
  std::string output;
};

// Runs `args` with standard output read into `output` or, unless `capture`,
// thrown away.
ProcessRun run_process(const std::vector<std::string>& args, bool capture) {
  int pipe_ends[2] = {-1, -1};
  if (capture && pipe(pipe_ends) != 0) return {};
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int out = capture ? pipe_ends[1] : open("/dev/null", O_WRONLY);
    dup2(out, STDOUT_FILENO);
    if (capture) close(pipe_ends[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProcessRun run;
  if (capture) {
    close(pipe_ends[1]);
    char buffer[65536];
    ssize_t got;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(got));
    close(pipe_ends[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = seconds_since(start);
  run.peak_kb = usage.ru_maxrss;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Lines of diff's normal output that show a deleted or inserted line.
std::uint64_t changed_lines_in(const std::string& diff_output) {
  std::uint64_t count = 0;
  bool line_start = true;
  for (char c : diff_output) {
    if (line_start && (c == '<' || c == '>')) ++count;
    line_start = c == '\n';
  }
  return count;
}

// ---------------------------------------------------------------------------
// The pairs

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

std::string numbered_line(Random& random, std::uint64_t number) {
  static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "print", "get",  "value", "load",
                                       "read",  "list", "item",  "line",  "file",  "data", "node",  "text"};
  std::string line = std::to_string(number);
  for (int i = 0; i < 8; ++i) {
    line += ' ';
    line += kWords[random.below(16)];
  }
  return line;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void generate_realistic(const std::string& old_path, const std::string& new_path) {
  constexpr std::uint64_t kLines = 1'500'000;
  constexpr std::uint64_t kFirstNumber = 1'000'000;
  Random random{20240601};
  std::string old_file, new_file;
  old_file.reserve(kLines * 50);
  new_file.reserve(kLines * 50);
  for (std::uint64_t i = 0; i < kLines; ++i) {
    const std::string line = (i % 20 == 19) ? std::string() : numbered_line(random, kFirstNumber + i);
    old_file += line + "\r\n";
    switch (line.empty() ? 4 : random.below(400)) {
      case 0:
      case 1:  // changed: same number, other words
        new_file += numbered_line(random, kFirstNumber + i) + "\r\n";
        break;
      case 2:  // deleted
        break;
      case 3:  // followed by an inserted line
        new_file += line + "\r\n" + numbered_line(random, kFirstNumber + kLines + i) + "\r\n";
        break;
      default:
        new_file += line + "\r\n";
    }
  }
  write_file(old_path, old_file);
  write_file(new_path, new_file);
}

std::string short_line(Random& random, std::uint64_t number, const char* label) {
  return std::string(label) + " " + std::to_string(number) + ": " + numbered_line(random, number).substr(8);
}

void generate_throughout(const std::string& kind, const std::string& old_path, const std::string& new_path) {
  constexpr std::uint64_t kLines = 100'000;
  Random random{19930701};
  std::vector<std::string> texts;
  for (std::uint64_t i = 0; i < 16; ++i) texts.push_back(short_line(random, i, "text"));
  std::vector<std::string> old_lines, new_lines;
  for (std::uint64_t i = 0; i < kLines; ++i) {
    if (kind == "few") {
      old_lines.push_back(texts[random.below(16)]);
      new_lines.push_back(texts[random.below(16)]);
    } else {
      old_lines.push_back(short_line(random, i, "old"));
      if (kind == "distinct") new_lines.push_back(short_line(random, i, "new"));
    }
  }
  if (kind == "shuffled") {
    new_lines = old_lines;
    for (std::uint64_t i = kLines; i > 1; --i) std::swap(new_lines[i - 1], new_lines[random.next() % i]);
  }
  std::string old_file, new_file;
  for (const std::string& line : old_lines) old_file += line + "\r\n";
  for (const std::string& line : new_lines) new_file += line + "\r\n";
  write_file(old_path, old_file);
  write_file(new_path, new_file);
}

// ---------------------------------------------------------------------------

struct Figures {
  std::vector<double> ours, ours_process, diff;
  long ours_peak_kb = 0, diff_peak_kb = 0;
  std::uint64_t ours_changed = 0, hunks = 0;
  bool shortest = false;
};

bool run_pair(const std::string& self, const std::string& kind, const std::filesystem::path& folder, int runs) {
  const std::string old_path = (folder / (kind + "-old.txt")).string();
  const std::string new_path = (folder / (kind + "-new.txt")).string();
  if (kind == "realistic") {
    generate_realistic(old_path, new_path);
  } else {
    generate_throughout(kind, old_path, new_path);
  }
  std::printf("%s: old %.1f MB, new %.1f MB\n", kind.c_str(), std::filesystem::file_size(old_path) / 1e6,
              std::filesystem::file_size(new_path) / 1e6);

  Figures figures;
  for (int run = 0; run < runs; ++run) {
    const ProcessRun ours = run_process({self, "--one", old_path, new_path}, true);
    const ProcessRun diff = run_process({"diff", old_path, new_path}, false);
    double seconds = -1, read = 0, classing = 0, searching = 0;
    unsigned long long changed = 0;
    std::size_t hunks = 0;
    int shortest = 0;
    if (ours.exit_code != 0 || diff.exit_code != 1 ||
        std::sscanf(ours.output.c_str(), "%lf %lf %lf %lf %llu %zu %d", &seconds, &read, &classing, &searching,
                    &changed, &hunks, &shortest) != 7) {
      std::fprintf(stderr, "%s: run %d failed (ours exit %d, diff exit %d)\n", kind.c_str(), run + 1, ours.exit_code,
                   diff.exit_code);
      return false;
    }
    std::printf("  run %d: ours %.3f s (read and split %.3f, classes %.3f, script %.3f; process %.3f s, "
                "peak %.1f MiB), GNU diff %.3f s (peak %.1f MiB)\n",
                run + 1, seconds, read, classing, searching, ours.seconds, ours.peak_kb / 1024.0, diff.seconds,
                diff.peak_kb / 1024.0);
    figures.ours.push_back(seconds);
    figures.ours_process.push_back(ours.seconds);
    figures.diff.push_back(diff.seconds);
    figures.ours_peak_kb = std::max(figures.ours_peak_kb, ours.peak_kb);
    figures.diff_peak_kb = std::max(figures.diff_peak_kb, diff.peak_kb);
    figures.ours_changed = changed;
    figures.hunks = hunks;
    figures.shortest = shortest != 0;
  }
  const std::uint64_t diff_changed = changed_lines_in(run_process({"diff", old_path, new_path}, true).output);
  std::filesystem::remove(old_path);
  std::filesystem::remove(new_path);

  const double ours = median(figures.ours), ours_process = median(figures.ours_process);
  const double diff = median(figures.diff);
  std::printf("  median of %d: ours %.3f s, whole process %.3f s; GNU diff %.3f s; ratio ours/diff %.2f "
              "(whole process %.2f)\n",
              runs, ours, ours_process, diff, ours / diff, ours_process / diff);
  std::printf("  changed lines: ours %llu in %llu hunks (%s), GNU diff %llu; ratio %.4f\n",
              static_cast<unsigned long long>(figures.ours_changed), static_cast<unsigned long long>(figures.hunks),
              figures.shortest ? "shortest" : "search cut short", static_cast<unsigned long long>(diff_changed),
              diff_changed ? static_cast<double>(figures.ours_changed) / static_cast<double>(diff_changed) : 0.0);
  std::printf("  peak memory: ours %.1f MiB, GNU diff %.1f MiB; ratio %.2f\n", figures.ours_peak_kb / 1024.0,
              figures.diff_peak_kb / 1024.0,
              static_cast<double>(figures.ours_peak_kb) / static_cast<double>(figures.diff_peak_kb));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one") == 0) return run_one(argv[2], argv[3]);

  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string only = argc > 2 ? argv[2] : "";
  std::string pattern = (std::filesystem::temp_directory_path() / "veldrift-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 2;
  const std::filesystem::path folder = pattern;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  bool ok = true;
  for (const char* kind : {"realistic", "distinct", "shuffled", "few"}) {
    if (ok && (only.empty() || only == kind)) ok = run_pair(self, kind, folder, runs);
  }
  std::filesystem::remove_all(folder);
  return ok ? 0 : 2;
}
