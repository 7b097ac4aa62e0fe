// Moving between differences, finding and copying over a million result rows,
// as the View menu does: the median time of each, in the store the views read.
// There is no peer program to compare with; the figures stand alone (the goal
// for Next Difference across the million rows is under 50 ms).
//   - Next Difference from the first row when the only other difference is the
//     last row: every row is read once (text and hex);
//   - a million changes: taking them in (the first step), then each step;
//   - Find of a text that no row holds: every row's shown text is searched;
//   - the text of a million rows selected in a list box, as Copy builds it.
//
//   bench_next_difference [RUNS [ROWS]]
#include "shell/navigation.h"
#include "shell/resultviews.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double median_ms(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One image whose lines are "line N", one per report.
std::shared_ptr<const engine::Image> lines_image(size_t rows, std::vector<std::uint64_t>& offsets) {
  std::string text;
  for (size_t i = 0; i < rows; ++i) {
    offsets.push_back(text.size());
    text += "line " + std::to_string(i) + "\n";
  }
  auto image = std::make_shared<engine::Image>();
  image->bytes.reset(static_cast<char*>(std::malloc(text.size() + 2)));
  std::memcpy(image->start(), text.data(), text.size());
  image->start()[text.size()] = '\n';
  image->start()[text.size() + 1] = '\0';
  image->length = text.size();
  // The split image ends each line with a NUL, as the comparison leaves it.
  for (char* c = image->start(); c < image->start() + text.size(); ++c)
    if (*c == '\n') *c = '\0';
  return image;
}

// Deleted rows 0 and last, equal rows between.
void fill_text(engine::TextResults& results, size_t rows) {
  std::vector<std::uint64_t> offsets;
  auto image = lines_image(rows, offsets);
  results.begin_run(image, image);
  std::vector<engine::TextReport> reports(rows);
  for (size_t i = 0; i < rows; ++i) {
    const bool differs = i == 0 || i + 1 == rows;
    reports[i].kind = static_cast<std::uint64_t>(differs ? engine::ReportKind::deleted : engine::ReportKind::equal);
    reports[i].offset = offsets[i];
    reports[i].old_line = reports[i].new_line = static_cast<std::uint32_t>(i);
  }
  results.append(reports.data(), reports.size());
  results.show(rows);
}

// Every row a change of its own: deleted lines, each with a matched line
// between it and the next.
void fill_changes(engine::TextResults& results, size_t rows) {
  std::vector<std::uint64_t> offsets;
  auto image = lines_image(rows, offsets);
  results.begin_run(image, image);
  std::vector<engine::TextReport> reports(rows);
  for (size_t i = 0; i < rows; ++i) {
    reports[i].kind = static_cast<std::uint64_t>(engine::ReportKind::deleted);
    reports[i].offset = offsets[i];
    reports[i].old_line = static_cast<std::uint32_t>(2 * i);
    reports[i].new_line = static_cast<std::uint32_t>(i);
  }
  results.append(reports.data(), reports.size());
  results.show(rows);
}

void fill_hex(engine::HexResults& results, size_t rows) {
  std::vector<engine::HexRow> block(rows);
  for (size_t i = 0; i < rows; ++i) {
    block[i].row = i;
    block[i].old_count = block[i].new_count = 16;
    if (i == 0 || i + 1 == rows) block[i].new_bytes[3] = 1;
  }
  results.append(block.data(), block.size());
  results.show(rows);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  const size_t rows = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
  engine::TextResults text;
  engine::HexResults hex;
  fill_text(text, rows);
  engine::TextResults changes_everywhere;
  fill_changes(changes_everywhere, rows);
  fill_hex(hex, rows);

  size_t found = 0;
  // The first step reads every row into the changes' index; the next steps only search it.
  const double next_text = median_ms(runs, [&] {
    ::run::TextChanges changes;
    changes.take_in(text, rows);
    found += ::run::change_after(changes.rows(), 0);
  });
  const double next_hex = median_ms(runs, [&] { found += next_hex_difference(hex, 0, rows); });
  ::run::TextChanges many;
  many.take_in(changes_everywhere, rows);
  const double taking_in_many = median_ms(runs, [&] {
    ::run::TextChanges changes;
    changes.take_in(changes_everywhere, rows);
    found += changes.count();
  });
  const double step_among_many = median_ms(runs, [&] {
    // A thousand steps forward and back through a million changes.
    const ::run::ChangeRows steps = many.rows();
    for (size_t from = 0; from < 1000; ++from) {
      found += ::run::change_after(steps, from * 997);
      found += ::run::change_before(steps, from * 997);
    }
  }) / 2000;
  const double find_text = median_ms(runs, [&] { found += find_text_row(text, "no such text", 0, rows); });
  const double find_hex = median_ms(runs, [&] { found += find_hex_row(hex, "no such text", 0, rows); });
  // Every row selected in a list box that shows the rows, as Copy reads it.
  WinInitialize(0);
  const USHORT tabs_as_they_are = 0;
  TextRowSource source(text, tabs_as_they_are);
  const HWND list = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", LS_EXTENDEDSEL, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                    nullptr, nullptr);
  WinSendMsg(list, LM_SETROWSOURCE, MPFROMP(&source), 0);
  WinSendMsg(list, LM_SELECTRANGE, 0, static_cast<MPARAM>(rows - 1));
  const double copy_text = median_ms(runs, [&] {
    std::string out;
    selected_rows_text(list, false, text, hex, out);
    found += out.size();
  });
  WinDestroyWindow(list);

  std::printf("rows: %zu, runs: %d (medians)\n", rows, runs);
  std::printf("Next Difference, text, across all rows:     %8.2f ms  (goal under 50 ms)\n", next_text);
  std::printf("Next Difference, hex, across all rows:      %8.2f ms  (goal under 50 ms)\n", next_hex);
  std::printf("Changes among %zu rows, each another change, taken in: %8.2f ms (once, at the first step)\n",
              rows, taking_in_many);
  std::printf("Next or Previous Difference among them, a step:       %8.4f ms  (goal under 5 ms)\n",
              step_among_many);
  std::printf("Find, text, no row holds it:                %8.2f ms\n", find_text);
  std::printf("Find, hex, no row holds it:                 %8.2f ms\n", find_hex);
  std::printf("Copy text of all rows selected:             %8.2f ms\n", copy_text);
  std::printf("(check %zu)\n", found);
  return 0;
}
