// The status bar's record between the runs.
#pragma once

#include "pm/pm.h"

#include <chrono>
#include <cstdint>

enum class RunState { comparing, done, stopped, failed };

// The bar's state between the runs: where each count stood when the run
// started (results accumulate over runs until Refresh) and when it started.
struct StatusBar {
  HWND client = 0;  // the window the timer ticks for
  bool has_run = false;
  std::chrono::steady_clock::time_point started{};
  std::chrono::steady_clock::time_point ended{};
  std::uint64_t deleted_before = 0, inserted_before = 0, equal_before = 0;
  std::uint64_t rows_before = 0, differing_bytes_before = 0;
  std::uint64_t old_length = 0;  // 0 when the old file cannot tell (a pipe)
  RunState ended_state = RunState::done;
  // The change a step from change to change reached, of how many; 0: none.
  std::uint64_t change = 0, changes = 0;
};
