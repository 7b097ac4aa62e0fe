// Times a text comparison of two large files (loading, the worker's pass and
// every report taken into the list box) against GNU diff on the same pair.
//
//   bench_text_vs_diff [LINES [RUNS [paired|random]]]
//       default 1,500,000 lines (about 70 MB a file), 3 runs of which the best
//       counts, and both pairs
//
// The files are generated into /tmp/veldrift-bench: CR LF lines, a blank line
// every 20 lines, and 1% of the lines changed, inserted or deleted in the new
// file, always the same for the same LINES. Two pairs are timed:
//   random  each edit's kind drawn at random, so inserted and deleted lines
//           drift the files apart as they go (by some hundred lines at the end);
//   paired  the kinds taken in turn (change, insert, delete), so every
//           insertion is soon made up by a deletion and the files stay in step.
// The comparison passes over the files in step and looks ahead no further than
// the next blank line; once the files are further apart than that, it reports
// most lines of both, which the random pair shows.
#include "text_bench.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace text_bench;

enum class Edits { Random, Paired };

// Writes the old and the new file; returns the number of edits made.
std::uint64_t generate(const std::string& old_path, const std::string& new_path, std::uint64_t lines,
                       Edits edits_kind) {
  Random random{20240601};
  std::string old_file, new_file;
  old_file.reserve(lines * 48);
  new_file.reserve(lines * 48);
  std::uint64_t edits = 0;
  for (std::uint64_t i = 0; i < lines; ++i) {
    std::string line = (i % 20 == 19) ? std::string() : text_line(random, i);
    old_file += line + "\r\n";
    if (line.empty() || random.below(100) != 0) {
      new_file += line + "\r\n";
      continue;
    }
    unsigned kind = edits_kind == Edits::Random ? random.below(3) : static_cast<unsigned>(edits % 3);
    ++edits;
    switch (kind) {
      case 0:  // changed
        new_file += line + " changed\r\n";
        break;
      case 1:  // inserted before it
        new_file += text_line(random, lines + i) + "\r\n" + line + "\r\n";
        break;
      default:  // deleted
        break;
    }
  }
  std::ofstream(old_path, std::ios::binary) << old_file;
  std::ofstream(new_path, std::ios::binary) << new_file;
  return edits;
}

// Times both on one generated pair and prints the figures; false on a failure.
bool run_pair(const char* name, Edits kind, std::uint64_t lines, int runs) {
  std::filesystem::path folder = "/tmp/veldrift-bench";
  std::filesystem::create_directories(folder);
  std::string old_path = (folder / "old.txt").string();
  std::string new_path = (folder / "new.txt").string();

  std::uint64_t edits = generate(old_path, new_path, lines, kind);
  std::printf("%s edits: %llu lines, old %.1f MB, new %.1f MB, %llu edits\n", name,
              static_cast<unsigned long long>(lines), std::filesystem::file_size(old_path) / 1e6,
              std::filesystem::file_size(new_path) / 1e6, static_cast<unsigned long long>(edits));

  std::vector<double> text_times, diff_times;
  ULONG reports = 0;
  for (int run = 0; run < runs; ++run) {
    double text = time_text_compare(old_path, new_path, reports);
    double diff = time_diff(old_path, new_path);
    if (text < 0 || diff < 0) {
      std::fprintf(stderr, "run %d failed (text %.3f, diff %.3f)\n", run + 1, text, diff);
      return false;
    }
    std::printf("  run %d: text comparison %.3f s (%u reports), GNU diff %.3f s\n", run + 1, text, reports, diff);
    text_times.push_back(text);
    diff_times.push_back(diff);
  }
  double best_text = best(text_times);
  double best_diff = best(diff_times);
  std::printf("  best of %d: text comparison %.3f s, GNU diff %.3f s, ratio text/diff %.2f\n", runs, best_text,
              best_diff, best_text / best_diff);
  std::filesystem::remove(old_path);
  std::filesystem::remove(new_path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  create_windows();

  std::string only = argc > 3 ? argv[3] : "";
  bool ok = true;
  if (only != "random") ok = ok && run_pair("paired", Edits::Paired, lines, runs);
  if (only != "paired") ok = ok && run_pair("random", Edits::Random, lines, runs);
  return ok ? 0 : 2;
}
