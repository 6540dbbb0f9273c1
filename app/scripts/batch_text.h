// How the scripts' output spells a file name: for a terminal or a line of
// TSV, and inside a JSON string, which must be valid UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "core/utf8.h"

namespace kromatik {

// The name with every character not shown as it is as '?': C0 and DEL, a
// C1 control encoded as UTF-8 (U+0080 to U+009F), U+FEFF, and a byte 0x80
// to 0x9F that is no part of a UTF-8 character (which an 8-bit terminal
// takes as C1). So no tab or line end either. Other bytes stay as they are.
// Where the locale is not UTF-8 every byte beyond ASCII is '?' too.
std::string plainName(std::string_view name, bool utf8 = true);

// The text as a JSON string, quotes included: valid UTF-8 kept, controls
// escaped, each byte that is not part of a UTF-8 character as U+FFFD.
std::string jsonString(std::string_view text);

// The bytes as lower-case hex digits, two a byte.
std::string hexBytes(std::string_view bytes);
// One byte so, appended.
void appendHexByte(std::string& out, unsigned char byte);

}  // namespace kromatik
