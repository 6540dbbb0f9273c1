#include "host/windows/console_keys.h"

#include "core/glyphs.h"
#include "core/pc_keys.h"

namespace kromatik {

namespace {

constexpr std::uint16_t kVkCancel = 0x03, kVkPause = 0x13, kVkSnapshot = 0x2C, kVkShift = 0x10, kVkControl = 0x11,
                        kVkMenu = 0x12, kVkCapital = 0x14, kVkNumLock = 0x90, kVkScroll = 0x91, kVkF1 = 0x70,
                        kVkF12 = 0x7B, kVkTab = 0x09, kVkEscape = 0x1B, kVkReturn = 0x0D, kVkBack = 0x08;

std::uint8_t modifiersOf(const ConsoleKeyEvent& e) {
  return static_cast<std::uint8_t>((e.shift ? kShift : 0) | (e.ctrl ? kCtrl : 0) | (e.alt ? kAlt : 0));
}

NeutralKey neutral(NeutralKey::Kind kind, std::uint8_t value, const ConsoleKeyEvent& e) {
  return {kind, value, modifiersOf(e)};
}

}  // namespace

std::optional<Key> keyOf(const ConsoleKeyEvent& e) {
  switch (e.virtualKey) {
    case kVkShift: case kVkControl: case kVkMenu: case kVkCapital: case kVkNumLock: case kVkScroll:
      return std::nullopt;
    case kVkCancel: return Key{Key::Kind::kBreak, 0};                                  // Ctrl+Break
    case kVkPause: return e.ctrl ? std::optional<Key>(Key{Key::Kind::kPause, 0}) : std::nullopt;  // Ctrl+Num Lock
    case kVkSnapshot: return e.ctrl ? std::optional<Key>(Key{Key::Kind::kEcho, 0}) : std::nullopt;
    default: break;
  }
  // The table's keys: function, cursor and editing keys, Back-Tab, Alt and
  // Alt+Ctrl with a letter, digit, - or =, Ctrl+2.
  if (e.virtualKey >= kVkF1 && e.virtualKey <= kVkF12)
    return pcKeyOf(neutral(NeutralKey::Kind::kFunction, static_cast<std::uint8_t>(e.virtualKey - kVkF1 + 1), e));
  if (e.virtualKey == kVkTab && e.shift && !e.ctrl && !e.alt) return pcKeyOf(neutral(NeutralKey::Kind::kBackTab, 0, e));
  switch (e.scanCode) {
    case scan::kHome: case scan::kUp: case scan::kPageUp: case scan::kLeft: case scan::kRight: case scan::kEnd:
    case scan::kDown: case scan::kPageDown: case scan::kInsert: case scan::kDelete:
      if (e.character == 0) return pcKeyOf(neutral(NeutralKey::Kind::kCursor, static_cast<std::uint8_t>(e.scanCode), e));
      break;
    default: break;
  }
  if (e.alt || (e.ctrl && e.virtualKey == '2')) {
    // The key's own character: its letter, digit, - or = (by scan code, as
    // Alt leaves no character).
    char named = 0;
    if ((e.virtualKey >= 'A' && e.virtualKey <= 'Z') || (e.virtualKey >= '0' && e.virtualKey <= '9'))
      named = static_cast<char>(e.virtualKey);
    else if (e.scanCode == 12)
      named = '-';
    else if (e.scanCode == 13)
      named = '=';
    if (!named) return std::nullopt;
    NeutralKey key = neutral(NeutralKey::Kind::kCharacter, static_cast<std::uint8_t>(named), e);
    // Shift changes nothing with Alt or Ctrl+2, as on the PC; the Alt+Ctrl
    // stand-ins are taken without it only.
    if ((key.modifiers & (kCtrl | kAlt)) != (kCtrl | kAlt)) key.modifiers &= static_cast<std::uint8_t>(~kShift);
    return pcKeyOf(key);
  }
  // A key with a fixed character that the event left out (wine does): the
  // character by its virtual key, as a console gives it.
  if (e.character == 0) {
    if (e.ctrl && !e.alt && e.virtualKey >= 'A' && e.virtualKey <= 'Z')
      return Key::character(static_cast<std::uint8_t>(e.virtualKey - 'A' + 1));
    if (e.ctrl || e.alt) return std::nullopt;
    switch (e.virtualKey) {
      case kVkEscape: return Key::character(27);
      case kVkReturn: return Key::character(13);
      case kVkBack: return Key::character(8);
      case kVkTab: return Key::character(9);
      default: return std::nullopt;
    }
  }
  if (e.character < 128) return Key::character(static_cast<std::uint8_t>(e.character));
  if (const std::optional<std::uint8_t> code = codeForUnicode(e.character)) return Key::character(*code);
  return Key{Key::Kind::kNoCode, 0};
}

}  // namespace kromatik
