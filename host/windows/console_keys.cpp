#include "host/windows/console_keys.h"

#include "core/glyphs.h"

namespace kromatik {

namespace {

constexpr std::uint16_t kVkCancel = 0x03, kVkPause = 0x13, kVkSnapshot = 0x2C, kVkShift = 0x10, kVkControl = 0x11,
                        kVkMenu = 0x12, kVkCapital = 0x14, kVkNumLock = 0x90, kVkScroll = 0x91, kVkF1 = 0x70,
                        kVkF12 = 0x7B, kVkTab = 0x09, kVkEscape = 0x1B, kVkReturn = 0x0D, kVkBack = 0x08;

std::optional<Key> functionKey(int n, const ConsoleKeyEvent& e) {
  const bool high = n > 10;
  const int offset = high ? n - 11 : n - 1;
  if (e.ctrl && e.shift) {
    // The second stand-ins for the watched keys, as on a terminal.
    if (n == 9) return Key{Key::Kind::kBreak, 0};
    if (n == 10) return Key{Key::Kind::kPause, 0};
    if (n == 12) return Key{Key::Kind::kEcho, 0};
    return std::nullopt;
  }
  std::uint8_t base = high ? scan::kF11 : scan::kF1;
  if (e.alt) base = high ? scan::kAltF11 : scan::kAltF1;
  else if (e.ctrl) base = high ? scan::kCtrlF11 : scan::kCtrlF1;
  else if (e.shift) base = high ? scan::kShiftF11 : scan::kShiftF1;
  return Key::extended(static_cast<std::uint8_t>(base + offset));
}

std::optional<Key> editingKey(std::uint8_t code, const ConsoleKeyEvent& e) {
  if (e.alt) return std::nullopt;
  if (!e.ctrl) return Key::extended(code);
  if (!scan::withCtrl(code)) return std::nullopt;
  return Key::extended(scan::withCtrl(code));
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
  // Alt+Ctrl+C, S and P stand in for the watched keys as on a terminal.
  if (e.alt && e.ctrl && !e.shift) {
    if (e.virtualKey == 'C') return Key{Key::Kind::kBreak, 0};
    if (e.virtualKey == 'S') return Key{Key::Kind::kPause, 0};
    if (e.virtualKey == 'P') return Key{Key::Kind::kEcho, 0};
  }
  if (e.virtualKey >= kVkF1 && e.virtualKey <= kVkF12) return functionKey(e.virtualKey - kVkF1 + 1, e);
  if (e.virtualKey == kVkTab && e.shift && !e.ctrl && !e.alt) return Key::extended(scan::kShiftTab);
  switch (e.scanCode) {
    case scan::kHome: case scan::kUp: case scan::kPageUp: case scan::kLeft: case scan::kRight: case scan::kEnd:
    case scan::kDown: case scan::kPageDown: case scan::kInsert: case scan::kDelete:
      if (e.character == 0) return editingKey(static_cast<std::uint8_t>(e.scanCode), e);
      break;
    default: break;
  }
  if (e.alt && !e.ctrl) {
    // Alt with a letter, a digit, - or =: the key's own scan code row.
    if (e.virtualKey >= 'A' && e.virtualKey <= 'Z') return Key::extended(static_cast<std::uint8_t>(e.scanCode));
    if (e.virtualKey >= '1' && e.virtualKey <= '9') return Key::extended(static_cast<std::uint8_t>(scan::kAlt1 + e.virtualKey - '1'));
    if (e.virtualKey == '0') return Key::extended(scan::kAlt1 + 9);
    if (e.scanCode == 12) return Key::extended(scan::kAltMinus);
    if (e.scanCode == 13) return Key::extended(scan::kAltEquals);
    return std::nullopt;
  }
  if (e.ctrl && e.virtualKey == '2') return Key::extended(scan::kCtrl2);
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
