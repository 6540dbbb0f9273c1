/*
 * Feeds byte strings one at a time into a KeyDecoder and compares the keys it appends to a vector.
 * The decode helper builds a fresh decoder for each string, so no half-read sequence passes from
 * one case to the next, and ends with expire to settle whatever is still held. Two tests drive the
 * decoder themselves, to look at it between feed and expire or to turn UTF-8 off.
 */
#include "services/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kromatik {

namespace {

std::vector<Key> decode(std::string_view bytes, bool expire = true) {
  KeyDecoder decoder(true);
  std::vector<Key> keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  // Input that could still go on, such as a single 0x1b, has given no key yet; expire ends that
  // wait.
  if (expire) decoder.expire(keys);
  return keys;
}

Key ext(std::uint8_t scan) { return Key::extended(scan); }
Key chr(std::uint8_t code) { return Key::character(code); }

}  // namespace

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  const struct {
    // Literals such as "\x1b" "a" are split because a hex escape takes every hex digit that
    // follows: unsplit, the a would become part of the escape.
    const char* bytes;
    // Modifiers select another code, not a flag: F1 is 59 plain, 84 with parameter 2, 94 with 5
    // and 104 with 3.
    Key key;
  } cases[] = {
      {"\x1bOP", ext(59)},      {"\x1b[11~", ext(59)},     {"\x1b[[A", ext(59)},    // F1: xterm, rxvt, Linux
      {"\x1b[[E", ext(63)},     {"\x1b[15~", ext(63)},     {"\x1b[21~", ext(68)},   // F5, F10
      {"\x1b[23~", ext(133)},   {"\x1b[24~", ext(134)},                              // F11, F12
      {"\x1b[1;2P", ext(84)},   {"\x1b[1;5P", ext(94)},    {"\x1b[1;3P", ext(104)}, // Shift/Ctrl/Alt+F1
      {"\x1b[24;5~", ext(138)}, {"\x1b[23;3~", ext(139)},  {"\x1b[25~", ext(86)},   // Ctrl+F12, Alt+F11, Shift+F3
      {"\x1b[11^", ext(94)},    {"\x1b[12$", ext(85)},     {"\x1bO5P", ext(94)},    // rxvt Ctrl/Shift, old xterm
      {"\x1b[A", ext(72)},      {"\x1bOA", ext(72)},       {"\x1b[B", ext(80)},
      {"\x1b[C", ext(77)},      {"\x1b[D", ext(75)},       {"\x1b[1;5D", ext(115)}, {"\x1b[1;5C", ext(116)},
      {"\x1bOd", ext(115)},     {"\x1bOc", ext(116)},      {"\x1b[a", ext(72)},
      {"\x1b[H", ext(71)},      {"\x1b[1~", ext(71)},      {"\x1b[7~", ext(71)},    {"\x1bOH", ext(71)},
      {"\x1b[F", ext(79)},      {"\x1b[4~", ext(79)},      {"\x1b[8~", ext(79)},    {"\x1b[1;5F", ext(117)},
      {"\x1b[1;5H", ext(119)},  {"\x1b[7^", ext(119)},     {"\x1b[8^", ext(117)},
      {"\x1b[2~", ext(82)},     {"\x1b[3~", ext(83)},      {"\x1b[5~", ext(73)},    {"\x1b[6~", ext(81)},
      {"\x1b[5;5~", ext(132)},  {"\x1b[6;5~", ext(118)},   {"\x1b[Z", ext(15)},
      {"\x1b" "a", ext(30)},    {"\x1bQ", ext(16)},        {"\x1bm", ext(50)},      {"\x1b" "1", ext(120)},
      {"\x1b" "0", ext(129)},   {"\x1b-", ext(130)},       {"\x1b=", ext(131)},
      {"", ext(3)},  // Ctrl+2 sends a zero byte
      {"\x7f", chr(8)},         {"\x08", chr(8)},          {"\r", chr(13)},         {"\t", chr(9)},
      {"\x1b", chr(27)},        {"\x03", chr(3)},          {"\xc3\xa9", chr(130)},  {"\xe2\x96\x91", chr(176)},
      {"\x1b[127;5u", chr(127)},
      {"\x1b\x03", {Key::Kind::kBreak, 0}}, {"\x1b\x13", {Key::Kind::kPause, 0}}, {"\x1b\x10", {Key::Kind::kEcho, 0}},
  };
  for (const auto& c : cases) {
    // A zero byte ends a C string, so the row for it looks empty; the explicit length of 1 makes
    // it one byte of input.
    const std::string bytes = c.bytes[0] ? c.bytes : std::string("\0", 1);
    const std::vector<Key> keys = decode(bytes);
    // ASSERT leaves the test here, since keys[0] must not be read from an empty vector.
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(keys[0], c.key) << testing::PrintToString(bytes);
  }
}

// No tail may come out as keys either: "\x1b[1;6P" must not leave a P behind. The rows include a
// number beyond 32 bits and a list of 17 parameters.
TEST(KeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
  for (const char* bytes : {"\x1b[1;5A", "\x1b[1;3D", "\x1b[200~", "\x1b[?1;2c", "\x1b[12;40R", "\x1b[M",
                            "\x1b[<0;10;5M", "\x1b[1;6P", "\x1b.", "\x1bOx", "\x1b[99999999999~",
                            "\xc3", "\xff", "\xe2\x82\xac", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17~"})
    EXPECT_TRUE(decode(bytes).empty()) << testing::PrintToString(std::string(bytes));
}

TEST(KeyDecoder, KeysAfterAnAbandonedSequenceStillArrive) {
  // ESC ESC: the first Esc is a key of its own.
  EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<Key>{chr(27), ext(72)}));
  // A broken UTF-8 sequence does not swallow the character that broke it.
  EXPECT_EQ(decode("\xc3x"), (std::vector<Key>{chr('x')}));
  // A sequence cut by a new one.
  EXPECT_EQ(decode("\x1b[1\x1b[B"), (std::vector<Key>{ext(80)}));
}

TEST(KeyDecoder, LoneEscIsHeldUntilItsWaitEnds) {
  KeyDecoder decoder(true);
  std::vector<Key> keys;
  decoder.feed(27, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.holding());
  decoder.expire(keys);
  EXPECT_EQ(keys, std::vector<Key>{chr(27)});
  EXPECT_FALSE(decoder.holding());
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreDropped) {
  KeyDecoder decoder(false);
  std::vector<Key> keys;
  // With UTF-8 on, C3 A9 is the one key 130; here neither byte gives a key.
  for (std::uint8_t b : {0xC3, 0xA9, 0x9B}) decoder.feed(b, keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace kromatik
