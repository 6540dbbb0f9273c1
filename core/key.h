#pragma once

#include <cstdint>
#include <string>

namespace kromatik {

// One key press as the keyboard reports it.
struct Key {
  enum class Kind : std::uint8_t {
    kChar,      // a character code
    kExtended,  // code 0 and a PC scan code
    kBreak,     // what stands for Ctrl+Break
    kPause,     // what stands for Ctrl+Num Lock
    kEcho,      // what stands for Ctrl+PrtSc
    kNoCode,    // a character the PC code page lacks: only the bell
  };
  Kind kind = Kind::kChar;
  std::uint8_t code = 0;

  static Key character(std::uint8_t c) { return {Kind::kChar, c}; }
  static Key extended(std::uint8_t scan) { return {Kind::kExtended, scan}; }
  bool isChar(std::uint8_t c) const { return kind == Kind::kChar && code == c; }
  bool isExtended(std::uint8_t scan) const { return kind == Kind::kExtended && code == scan; }
  // The one- or two-character text pollKey returns for it.
  std::string text() const {
    if (kind == Kind::kExtended) return std::string{'\0', static_cast<char>(code)};
    return kind == Kind::kChar ? std::string(1, static_cast<char>(code)) : std::string();
  }
  bool operator==(const Key&) const = default;
};

// PC scan codes of the extended keys the program knows.
namespace scan {
constexpr std::uint8_t kCtrl2 = 3, kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72,
                       kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                       kInsert = 82, kDelete = 83, kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104,
                       kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117,
                       kCtrlPageDown = 118, kCtrlHome = 119, kAlt1 = 120, kAltMinus = 130,
                       kAltEquals = 131, kCtrlPageUp = 132, kF11 = 133, kF12 = 134, kShiftF11 = 135,
                       kCtrlF11 = 137, kAltF11 = 139;

// The code of a cursor or editing key with Ctrl held; 0 where the PC has none.
constexpr std::uint8_t withCtrl(std::uint8_t plain) {
  switch (plain) {
    case kLeft: return kCtrlLeft;
    case kRight: return kCtrlRight;
    case kHome: return kCtrlHome;
    case kEnd: return kCtrlEnd;
    case kPageUp: return kCtrlPageUp;
    case kPageDown: return kCtrlPageDown;
    default: return 0;
  }
}
}  // namespace scan

}  // namespace kromatik
