// UTF-8 as the whole program reads it, strictly: no overlong form, no
// surrogate, nothing past U+10FFFF. For a text in hand and for bytes that
// arrive one at a time (the keyboard), by the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kromatik {

// The length of the well-formed character at the start of text, with its
// code point; 0 when there is none (a stray byte, a cut sequence).
std::size_t utf8Character(std::string_view text, char32_t& code);

// Whether the text is well-formed throughout.
bool isUtf8(std::string_view text);

// A code point's UTF-8 bytes into `into`; how many. A surrogate is written
// as any other code (as WTF-8 keeps a lone one); the caller gives no more
// than U+10FFFF.
constexpr std::size_t encodeUtf8(char32_t code, char (&into)[4]) {
  if (code < 0x80) {
    into[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    into[0] = static_cast<char>(0xC0 | (code >> 6));
    into[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    into[0] = static_cast<char>(0xE0 | (code >> 12));
    into[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    into[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  into[0] = static_cast<char>(0xF0 | (code >> 18));
  into[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  into[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  into[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// U+FEFF: at the start of a text, the mark that says it is UTF-8.
constexpr char32_t kByteOrderMark = 0xFEFF;

// A C0 or C1 control or DEL: what a terminal acts on instead of showing.
constexpr bool isControlCode(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Whether the scripts' output may show a character as it is: no control,
// no U+FEFF, which at a log's start a reader takes for its mark, and
// neither line nor paragraph separator (U+2028, U+2029), which some
// terminals and editors take for a line end.
constexpr bool shownAsItIs(char32_t code) {
  return !isControlCode(code) && code != kByteOrderMark && code != 0x2028 && code != 0x2029;
}

// Bytes in, characters out: feed each byte; kCharacter hands over code(),
// kBroken says the sequence held so far is no character (the byte that
// broke it is not taken: feed it again to start afresh).
class Utf8Stream {
 public:
  enum class Step : std::uint8_t { kMore, kCharacter, kBroken };
  Step feed(std::uint8_t byte);
  char32_t code() const { return code_; }
  bool inSequence() const { return left_ > 0; }

 private:
  char32_t code_ = 0;
  int left_ = 0;
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // the range the next byte must be in
};

}  // namespace kromatik
