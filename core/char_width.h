// The columns a terminal gives a character: two for East Asian wide and
// fullwidth characters, none for combining marks and format characters,
// one for the rest. The same table in every build, not the C library's
// wcwidth, which depends on the locale and which Windows has not.
#pragma once

#include <cstddef>
#include <string_view>

namespace kromatik {

int charWidth(char32_t code);

// The columns UTF-8 text takes; a byte of no UTF-8 character takes one.
std::size_t displayWidth(std::string_view text);

}  // namespace kromatik
