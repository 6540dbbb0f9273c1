// The Windows console's key events, as a console test of key events would
// send them: every key of the mapping with its modifier states.
#include "host/windows/console_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace kromatik {

namespace {

// One bit each, so that states combine with | into the int that event() takes.
enum Mods { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// Unpacks the mask into one bool per modifier. A character of 0 means that the event carries none.
ConsoleKeyEvent event(std::uint16_t virtualKey, std::uint16_t scanCode, char32_t character, int mods) {
  return {virtualKey, scanCode, character, (mods & kShift) != 0, (mods & kCtrl) != 0, (mods & kAlt) != 0};
}

Key ext(std::uint8_t code) { return Key::extended(code); }
Key chr(std::uint8_t code) { return Key::character(code); }
const Key kBreak{Key::Kind::kBreak, 0}, kPause{Key::Kind::kPause, 0}, kEcho{Key::Kind::kEcho, 0};

}  // namespace

TEST(ConsoleKeys, FunctionKeysWithEveryModifierState) {
  for (int n = 1; n <= 12; ++n) {
    // Virtual keys run on without a gap from 0x70 for F1 to 0x7B for F12, unlike the key codes
    // below.
    const auto vk = static_cast<std::uint16_t>(0x70 + n - 1);
    const bool high = n > 10;
    // The codes lie in two blocks, F1 to F10 and F11 to F12, so the offset starts again at F11: n
    // = 10 gives 9 in the low block, n = 12 gives 1 in the top one.
    const int at = high ? n - 11 : n - 1;
    const auto of = [&](std::uint8_t low, std::uint8_t top) { return ext(static_cast<std::uint8_t>((high ? top : low) + at)); };
    EXPECT_EQ(keyOf(event(vk, 0, 0, kNone)), of(scan::kF1, scan::kF11)) << n;
    EXPECT_EQ(keyOf(event(vk, 0, 0, kShift)), of(scan::kShiftF1, scan::kShiftF11)) << n;
    EXPECT_EQ(keyOf(event(vk, 0, 0, kCtrl)), of(scan::kCtrlF1, scan::kCtrlF11)) << n;
    EXPECT_EQ(keyOf(event(vk, 0, 0, kAlt)), of(scan::kAltF1, scan::kAltF11)) << n;
    // With Ctrl and Shift only F9, F10 and F12 give a key, as Break, Pause and Echo; the others
    // must give none, not their Shift or Ctrl code.
    const std::optional<Key> standIn = n == 9 ? std::optional(kBreak) : n == 10 ? std::optional(kPause)
                                     : n == 12 ? std::optional(kEcho) : std::nullopt;
    EXPECT_EQ(keyOf(event(vk, 0, 0, kCtrl | kShift)), standIn) << n;
    // The one table takes the stand-ins with exactly Ctrl and Shift, as
    // from a terminal.
    EXPECT_EQ(keyOf(event(vk, 0, 0, kCtrl | kShift | kAlt)), std::nullopt) << n;
  }
}

TEST(ConsoleKeys, EditingAndCursorKeys) {
  for (std::uint8_t code : {scan::kHome, scan::kUp, scan::kPageUp, scan::kLeft, scan::kRight, scan::kEnd, scan::kDown,
                            scan::kPageDown, scan::kInsert, scan::kDelete}) {
    // The virtual key stays 0x24 while the scan code changes, so the result has to come from the
    // scan code.
    EXPECT_EQ(keyOf(event(0x24, code, 0, kNone)), ext(code)) << int(code);
    EXPECT_EQ(keyOf(event(0x24, code, 0, kShift)), ext(code)) << int(code);
    // scan::withCtrl gives 0 for a key that has no code with Ctrl, and then keyOf must give no key
    // instead of the plain one.
    const std::optional<Key> withCtrl = scan::withCtrl(code) ? std::optional(ext(scan::withCtrl(code))) : std::nullopt;
    EXPECT_EQ(keyOf(event(0x24, code, 0, kCtrl)), withCtrl) << int(code);
    EXPECT_EQ(keyOf(event(0x24, code, 0, kAlt)), std::nullopt) << int(code);
  }
  // A keypad key that types a digit is that digit.
  EXPECT_EQ(keyOf(event(0x67, scan::kHome, U'7', kNone)), chr('7'));
}

// Pause (0x13) and Print Screen (0x2C) give a key with Ctrl and none without. C, S and P with both
// Ctrl and Alt stand in for Break, Pause and Echo. A modifier or Num Lock pressed by itself gives
// no key.
TEST(ConsoleKeys, TheWatchedKeysAndTheirStandIns) {
  const struct {
    ConsoleKeyEvent event;
    std::optional<Key> key;
  } cases[] = {
      {event(0x03, 70, 0, kCtrl), kBreak},        {event(0x13, 69, 0, kCtrl), kPause},
      {event(0x13, 69, 0, kNone), std::nullopt},  {event(0x2C, 55, 0, kCtrl), kEcho},
      {event(0x2C, 55, 0, kNone), std::nullopt},  {event('C', 46, 0, kCtrl | kAlt), kBreak},
      {event('S', 31, 0, kCtrl | kAlt), kPause},  {event('P', 25, 0, kCtrl | kAlt), kEcho},
      {event(0x10, 42, 0, kShift), std::nullopt}, {event(0x11, 29, 0, kCtrl), std::nullopt},
      {event(0x12, 56, 0, kAlt), std::nullopt},   {event(0x90, 69, 0, kNone), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keyOf(c.event), c.key) << c.event.virtualKey;
}

// With Alt a letter's scan code becomes its extended code, 30 for A, while digits count up from
// scan::kAlt1: 1 adds 0, 9 adds 8 and 0, last in the row, adds 9. Ctrl and a letter without a
// character give its place in the alphabet, 3 for C and 26 for Z.
TEST(ConsoleKeys, CharactersAltRowsAndKeysTheEventGaveNoCharacterFor) {
  const struct {
    ConsoleKeyEvent event;
    // No value means no key at all; a character without a code, such as the euro sign, still gives
    // a key, of kind kNoCode.
    std::optional<Key> key;
  } cases[] = {
      {event('A', 30, U'a', kNone), chr('a')},     {event('A', 30, U'A', kShift), chr('A')},
      {event('A', 30, 1, kCtrl), chr(1)},           {event('A', 30, 0, kAlt), ext(30)},
      {event('Q', 16, 0, kAlt), ext(16)},           {event('1', 2, 0, kAlt), ext(scan::kAlt1)},
      {event('0', 11, 0, kAlt), ext(scan::kAlt1 + 9)}, {event(0xBD, 12, 0, kAlt), ext(scan::kAltMinus)},
      {event(0xBB, 13, 0, kAlt), ext(scan::kAltEquals)}, {event('2', 3, 0, kCtrl), ext(scan::kCtrl2)},
      // Shift changes nothing with Alt: the same rows, with or without the
      // character a console may put in.
      {event('A', 30, 0, kAlt | kShift), ext(30)},  {event('A', 30, U'A', kAlt | kShift), ext(30)},
      {event('Z', 44, 0, kAlt | kShift), ext(44)},  {event('1', 2, U'!', kAlt | kShift), ext(scan::kAlt1)},
      {event('9', 10, 0, kAlt | kShift), ext(scan::kAlt1 + 8)},
      {event(0xBD, 12, 0, kAlt | kShift), ext(scan::kAltMinus)},
      {event(0xBB, 13, U'+', kAlt | kShift), ext(scan::kAltEquals)},
      {event(0x09, 15, 0, kShift), ext(scan::kShiftTab)}, {event(0xDE, 40, U'\u00e9', kNone), chr(130)},
      {event(0xDE, 40, U'\u20ac', kNone), Key{Key::Kind::kNoCode, 0}},
      // With the character, and without it as wine sends them.
      {event(0x1B, 1, 27, kNone), chr(27)},         {event(0x1B, 1, 0, kNone), chr(27)},
      {event(0x0D, 28, 13, kNone), chr(13)},        {event(0x0D, 28, 0, kNone), chr(13)},
      {event(0x08, 14, 8, kNone), chr(8)},          {event(0x08, 14, 0, kNone), chr(8)},
      {event(0x09, 15, 9, kNone), chr(9)},          {event(0x09, 15, 0, kNone), chr(9)},
      {event('C', 46, 0, kCtrl), chr(3)},           {event('Z', 44, 0, kCtrl), chr(26)},
      {event(0x1B, 1, 0, kAlt), std::nullopt},
  };
  // Many rows share a virtual key, so the character is printed too, as a number because it may be
  // 0 or a control code.
  for (const auto& c : cases)
    EXPECT_EQ(keyOf(c.event), c.key) << c.event.virtualKey << " " << static_cast<unsigned>(c.event.character);
}

}  // namespace kromatik
