// Timing helpers shared by the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>

// The shortest of several timed runs of f, in seconds.
template <typename F>
double best_of(int runs, F&& f) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}
