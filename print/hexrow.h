// The two printed lines of one hex result row.
#pragma once

#include "engine/resultstore.h"

#include <string>

// The offset and each file's high digits and characters, then below them each
// file's low digits, so each byte's two digits stand one above the other. An
// offset of more than six digits is written whole and widens both lines alike.
// Each line ends in a line feed.
std::string hex_row_lines(const engine::HexRow& row);
