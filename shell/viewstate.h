// What the View menu's dialogs remember between showings.
#pragma once

#include <cstdint>
#include <string>

struct ViewState {
  std::string find_text;
  std::string offset_text;
  std::uint64_t offset = 0;
  // Go to Offset offers both files (the aligned rows, whose offsets differ
  // between them); which one the offset was given in.
  bool either_file = false;
  bool in_new_file = false;
};
