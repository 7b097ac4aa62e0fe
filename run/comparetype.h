// How two files are compared: line by line as text, in rows of 16 bytes as
// hex, or by a checksum of each. One type from the settings to the engine.
#pragma once

namespace run {

enum class CompareType { text, hex, checksum };

}  // namespace run
