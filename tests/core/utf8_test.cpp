// The program's one UTF-8 decoder, whole and a byte at a time.
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace kromatik {
namespace {

// Strict means that overlong forms, surrogates and codes past U+10FFFF are no characters, though
// their bytes have the right shape.
TEST(Utf8, StrictAndTheSameWholeOrByteByByte) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t length;  // of the character at the start; 0 for none
    char32_t code;
  } cases[] = {
      {"ASCII", "a", 1, 'a'},
      {"two bytes, lowest", "\xc2\x80", 2, 0x80},
      {"three bytes", "\xe2\x82\xac", 3, 0x20AC},
      {"four bytes, highest", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"overlong two", "\xc0\xaf", 0, 0},
      {"overlong three", "\xe0\x80\xaf", 0, 0},
      {"overlong four", "\xf0\x80\x80\xaf", 0, 0},
      {"a surrogate", "\xed\xa0\x80", 0, 0},
      {"the last before the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"a stray continuation", "\x80", 0, 0},
      {"cut short", "\xe2\x82", 0, 0},
      {"a lead that leads nothing", "\xf5\x80\x80\x80", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(utf8Character(c.bytes, code), c.length) << c.what;
    if (c.length) {
      EXPECT_EQ(code, c.code) << c.what;
    }
    // Each case holds one character or none, so the whole string is valid just when that
    // character's length is the string's size.
    EXPECT_EQ(isUtf8(c.bytes), c.length == c.bytes.size()) << c.what;
    Utf8Stream stream;
    std::size_t taken = 0;
    Utf8Stream::Step step = Utf8Stream::Step::kMore;
    // Feeding stops at the first step that asks for no more bytes. The sequence cut short runs out
    // while still at kMore, which below counts as no character, in agreement with the length 0
    // from utf8Character.
    while (taken < c.bytes.size() && step == Utf8Stream::Step::kMore)
      step = stream.feed(static_cast<std::uint8_t>(c.bytes[taken++]));
    EXPECT_EQ(step == Utf8Stream::Step::kCharacter, c.length > 0) << c.what;
    if (c.length) {
      EXPECT_EQ(stream.code(), c.code) << c.what;
    }
  }
}

}  // namespace
}  // namespace kromatik
