#include "core/wtf8.h"

#include <gtest/gtest.h>

#include <random>

namespace kromatik {

namespace {

// Every UTF-16 text comes back exactly, a lone surrogate included; bytes
// that no UTF-16 text spells name nothing.
TEST(Wtf8, EveryUtf16TextComesBackExactly) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"car.drv", "car.drv"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"x\xD800y", "x\xed\xa0\x80y"},    // a lone high surrogate, not U+FFFD
      {u"x\xDC00", "x\xed\xb0\x80"},      // a lone low one
      {u"\xD83D\xDE00", "\xf0\x9f\x98\x80"},  // a pair is one character
      {u"\xDC00\xD800", "\xed\xb0\x80\xed\xa0\x80"},  // low then high is no pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wtf8FromUtf16(c.text), c.bytes);
    EXPECT_EQ(utf16FromWtf8(c.bytes), c.text);
  }
  std::mt19937 random(16);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text;
    for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i)
      text += static_cast<char16_t>(random() % 3 == 0 ? 0xD800 + random() % 0x800 : random() % 0x10000);
    EXPECT_EQ(utf16FromWtf8(wtf8FromUtf16(text)), text);
  }
  for (const char* none : {"caf\xe9", "\xc0\xaf", "\xed\xa0\xbd\xed\xb8\x80", "\xf4\x90\x80\x80", "a\xe2\x82"})
    EXPECT_FALSE(utf16FromWtf8(none).has_value()) << none;
}

}  // namespace

}  // namespace kromatik
