// Counted byte strings as the program uses them: any byte value, one byte
// per character and per screen cell.
#pragma once

#include <string>
#include <string_view>

namespace kromatik {

using Text = std::string;

// Same length and the same byte at every position; case counts, nothing is
// trimmed.
inline bool textEquals(std::string_view a, std::string_view b) { return a == b; }

// The one-character text whose byte is n.
// Raises failure 5 "Illegal function call" for n outside 0 to 255.
Text charFromCode(int n);

}  // namespace kromatik
