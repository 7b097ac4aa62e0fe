// The text a view shows for one row or cell. A report can hold a whole line
// of a file, megabytes long; laying such a line out on every paint would stop
// the window for seconds. A row shows at most a screenful of its text and an
// ellipsis; the whole text stays in the control for copying and printing.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace pm::qt {

// Characters a row shows at most, more than the widest screen holds.
constexpr std::size_t kShownCharacters = 4096;

// The shown part of UTF-8 text (list box items), never cut inside a character.
QString shownUtf8(std::string_view text);
// The shown part of text whose bytes are characters (container cells).
QString shownLatin1(std::string_view text);

}  // namespace pm::qt
