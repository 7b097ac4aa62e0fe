// What the View menu's dialogs remember between showings.
#pragma once

#include <cstdint>
#include <string>

struct ViewState {
  std::string find_text;
  std::string offset_text;
  std::uint64_t offset = 0;
};
