// How a character code looks on the terminal: the glyphs of the PC code
// page 437. No code ever reaches the terminal as a control byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kromatik {

// The Unicode character of the glyph for a code (a blank for 0); every one
// lies in the basic plane.
char32_t glyphCodePoint(std::uint8_t code);
// The same as UTF-8 bytes: every glyph lies in the basic plane, so three
// bytes at most.
std::string_view glyphUtf8(std::uint8_t code);
constexpr std::size_t kLongestGlyphUtf8 = 3;
// The same in a plain 7-bit form for terminals without UTF-8: printable
// ASCII as itself, every other code as '?' (0 as a blank).
char glyphAscii(std::uint8_t code);
// Text in a form safe for a terminal: printable ASCII as itself, every
// other code as its glyph, so nothing in it can act as a control.
void appendSafeText(std::string& out, std::string_view chars, bool utf8);
// The code 128 to 255 whose glyph is this Unicode character, if any. Codes
// below 128 are never produced, so typed text cannot become a control key.
std::optional<std::uint8_t> codeForUnicode(char32_t ch);

}  // namespace kromatik
