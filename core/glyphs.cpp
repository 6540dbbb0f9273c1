/*
 * Turns one-byte code page 437 codes into Unicode code points, UTF-8 bytes or plain ASCII, and
 * finds the code for a Unicode character. The lookups rest on one table of code points, from which
 * the compiler derives the UTF-8 table, so a changed glyph needs changing in one place. Nothing
 * here is written at run time, so calls may come in any order.
 */
#include "core/glyphs.h"

#include <array>
#include <string>

#include "core/utf8.h"

namespace kromatik {

namespace {

// Code page 437, code by code.
constexpr char32_t kCodePage437[256] = {
    U' ',  U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶',  U'§',  U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',  U'!',  U'"',  U'#',  U'$',  U'%',  U'&',  U'\'', U'(',  U')',  U'*',  U'+',  U',',  U'-',  U'.',  U'/',
    U'0',  U'1',  U'2',  U'3',  U'4',  U'5',  U'6',  U'7',  U'8',  U'9',  U':',  U';',  U'<',  U'=',  U'>',  U'?',
    U'@',  U'A',  U'B',  U'C',  U'D',  U'E',  U'F',  U'G',  U'H',  U'I',  U'J',  U'K',  U'L',  U'M',  U'N',  U'O',
    U'P',  U'Q',  U'R',  U'S',  U'T',  U'U',  U'V',  U'W',  U'X',  U'Y',  U'Z',  U'[',  U'\\', U']',  U'^',  U'_',
    U'`',  U'a',  U'b',  U'c',  U'd',  U'e',  U'f',  U'g',  U'h',  U'i',  U'j',  U'k',  U'l',  U'm',  U'n',  U'o',
    U'p',  U'q',  U'r',  U's',  U't',  U'u',  U'v',  U'w',  U'x',  U'y',  U'z',  U'{',  U'|',  U'}',  U'~',  U'⌂',
    U'Ç',  U'ü',  U'é',  U'â',  U'ä',  U'à',  U'å',  U'ç',  U'ê',  U'ë',  U'è',  U'ï',  U'î',  U'ì',  U'Ä',  U'Å',
    U'É',  U'æ',  U'Æ',  U'ô',  U'ö',  U'ò',  U'û',  U'ù',  U'ÿ',  U'Ö',  U'Ü',  U'¢',  U'£',  U'¥',  U'₧', U'ƒ',
    U'á',  U'í',  U'ó',  U'ú',  U'ñ',  U'Ñ',  U'ª',  U'º',  U'¿',  U'⌐', U'¬',  U'½',  U'¼',  U'¡',  U'«',  U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',  U'ß',  U'Γ',  U'π',  U'Σ',  U'σ',  U'µ',  U'τ',  U'Φ',  U'Θ',  U'Ω',  U'δ',  U'∞', U'φ',  U'ε',  U'∩',
    U'≡', U'±',  U'≥', U'≤', U'⌠', U'⌡', U'÷',  U'≈', U'°',  U'∙', U'·',  U'√', U'ⁿ', U'²',  U'■', U'\u00A0',
};

// Printable ASCII is its own glyph: the painter writes it without a look here.
static_assert([] {
  // Stops short of 0x7F, whose glyph here is a house and not the ASCII control character.
  for (int c = 0x20; c < 0x7F; ++c)
    if (kCodePage437[c] != static_cast<char32_t>(c)) return false;
  return true;
}());

// Each code's UTF-8 bytes, made by the compiler: the first paint finds
// them ready.
struct Utf8Glyph {
  char bytes[kLongestGlyphUtf8];
  std::uint8_t length;
};

constexpr std::array<Utf8Glyph, 256> kUtf8Table = [] {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Room for the longest UTF-8 sequence, so the length can be checked before the bytes go into
    // the table's shorter field.
    char bytes[4] = {};
    const std::size_t length = encodeUtf8(kCodePage437[i], bytes);
    if (length > kLongestGlyphUtf8) throw "a glyph outside the basic plane";  // stops the compile
    table[i].length = static_cast<std::uint8_t>(length);
    // Copies the zeros past a shorter glyph too; é is C3 A9 with length 2, and only the length
    // tells where it ends.
    for (std::size_t k = 0; k < kLongestGlyphUtf8; ++k) table[i].bytes[k] = bytes[k];
  }
  return table;
}();

}  // namespace

char32_t glyphCodePoint(std::uint8_t code) { return kCodePage437[code]; }

// The view points into the static table, so it stays valid, but it is not null-terminated: use its
// size.
std::string_view glyphUtf8(std::uint8_t code) {
  const Utf8Glyph& glyph = kUtf8Table[code];
  return {glyph.bytes, glyph.length};
}

char glyphAscii(std::uint8_t code) {
  // Code 0 is drawn blank, so it becomes a space and not a question mark.
  if (code == 0) return ' ';
  return code >= 32 && code < 127 ? static_cast<char>(code) : '?';
}

// Searches the upper half only: ASCII, the pictures of codes 1 to 31 and the house at 127 give
// nullopt.
std::optional<std::uint8_t> codeForUnicode(char32_t ch) {
  for (int i = 128; i < 256; ++i)
    if (kCodePage437[i] == ch) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// Takes each byte as a code page 437 code, not as UTF-8, so no control byte reaches the output: 27
// (escape) becomes ← with utf8 set, otherwise a question mark.
void appendSafeText(std::string& out, std::string_view chars, bool utf8) {
  for (char c : chars) {
    // Unsigned first: where char is signed, bytes from 128 up would be negative.
    const auto code = static_cast<std::uint8_t>(c);
    if (code >= 32 && code < 127)
      out += c;
    else if (utf8)
      out += glyphUtf8(code);
    else
      out += glyphAscii(code);
  }
}

}  // namespace kromatik
