#include "core/pc_keys.h"

#include <cstring>

#include "core/ascii.h"

namespace kromatik {

namespace {

using Kind = NeutralKey::Kind;

// Keys of their own: the watched keys' stand-ins, which no PC key has, and
// the few single keys.
constexpr struct {
  Kind kind;
  std::uint8_t value;
  std::uint8_t modifiers;
  Key key;
} kSingleKeys[] = {
    // Alt+Ctrl with C, S or P: the first stand-ins for Ctrl+Break, Ctrl+Num
    // Lock and Ctrl+PrtSc.
    {Kind::kCharacter, 'C', kCtrl | kAlt, {Key::Kind::kBreak, 0}},
    {Kind::kCharacter, 'S', kCtrl | kAlt, {Key::Kind::kPause, 0}},
    {Kind::kCharacter, 'P', kCtrl | kAlt, {Key::Kind::kEcho, 0}},
    // Ctrl+Shift with F9, F10 or F12: the second stand-ins, which every
    // common terminal sends and none keeps for itself.
    {Kind::kFunction, 9, kCtrl | kShift, {Key::Kind::kBreak, 0}},
    {Kind::kFunction, 10, kCtrl | kShift, {Key::Kind::kPause, 0}},
    {Kind::kFunction, 12, kCtrl | kShift, {Key::Kind::kEcho, 0}},
    {Kind::kCharacter, '2', kCtrl, {Key::Kind::kExtended, scan::kCtrl2}},
    {Kind::kBackTab, 0, 0, {Key::Kind::kExtended, scan::kShiftTab}},
    {Kind::kBackTab, 0, kShift, {Key::Kind::kExtended, scan::kShiftTab}},
};

// F1 to F10 and F11, F12 with each modifier the PC has for them.
constexpr struct {
  std::uint8_t modifiers;
  std::uint8_t f1, f11;
} kFunctionRows[] = {
    {0, scan::kF1, scan::kF11},
    {kShift, scan::kShiftF1, scan::kShiftF11},
    {kCtrl, scan::kCtrlF1, scan::kCtrlF11},
    {kAlt, scan::kAltF1, scan::kAltF11},
};

// Alt with a letter: the scan code of the letter's key, row by row.
constexpr char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
constexpr std::uint8_t kFirstLetterRow = 16;

std::optional<Key> altCharacter(char c) {
  const char upper = upperCase(c);
  if (upper >= 'A' && upper <= 'Z') {
    const void* at = std::memchr(kLetterRows, upper, sizeof kLetterRows - 1);
    return Key::extended(static_cast<std::uint8_t>(kFirstLetterRow + (static_cast<const char*>(at) - kLetterRows)));
  }
  if (c >= '1' && c <= '9') return Key::extended(static_cast<std::uint8_t>(scan::kAlt1 + c - '1'));
  if (c == '0') return Key::extended(scan::kAlt1 + 9);
  if (c == '-') return Key::extended(scan::kAltMinus);
  if (c == '=') return Key::extended(scan::kAltEquals);
  return std::nullopt;
}

}  // namespace

std::optional<Key> pcKeyOf(NeutralKey key) {
  // A control code is Ctrl with its letter (ESC 0x03 is Alt+Ctrl+C).
  if (key.kind == Kind::kCharacter && key.value >= 1 && key.value <= 26) {
    key.value = static_cast<std::uint8_t>(key.value + 'A' - 1);
    key.modifiers |= kCtrl;
  }
  if (key.kind == Kind::kCharacter) key.value = static_cast<std::uint8_t>(upperCase(static_cast<char>(key.value)));
  for (const auto& row : kSingleKeys)
    if (row.kind == key.kind && row.value == key.value && row.modifiers == key.modifiers) return row.key;
  switch (key.kind) {
    case Kind::kFunction:
      if (key.value < 1 || key.value > 12) return std::nullopt;
      for (const auto& row : kFunctionRows)
        if (row.modifiers == key.modifiers)
          return Key::extended(static_cast<std::uint8_t>(key.value > 10 ? row.f11 + key.value - 11 : row.f1 + key.value - 1));
      return std::nullopt;
    case Kind::kCursor:
      // Shift alone leaves a cursor key as it is, as on the PC.
      if (key.modifiers == 0 || key.modifiers == kShift) return Key::extended(key.value);
      if (key.modifiers == kCtrl && scan::withCtrl(key.value)) return Key::extended(scan::withCtrl(key.value));
      return std::nullopt;
    case Kind::kCharacter:
      if (key.modifiers == kAlt) return altCharacter(static_cast<char>(key.value));
      return std::nullopt;
    case Kind::kBackTab:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kromatik
