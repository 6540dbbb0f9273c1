// The one table of the PC's keys for every key source: a source (the VT
// decoder, the Windows console's key events) names what was pressed as a
// neutral key, a function key, a cursor or editing key, a character or
// Back-Tab with its modifiers, and this table says which PC key that is,
// the stand-ins for the watched keys included. A new key or stand-in is one
// row here.
#pragma once

#include <cstdint>
#include <optional>

#include "core/key.h"

namespace kromatik {

// The modifier bits, as xterm numbers them (its parameter less one).
enum Modifier : std::uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

struct NeutralKey {
  enum class Kind : std::uint8_t { kFunction, kCursor, kCharacter, kBackTab };
  Kind kind = Kind::kCharacter;
  // kFunction: 1 to 12. kCursor: the PC scan code of the key alone (Home,
  // Up, Page Up, Left, Right, End, Down, Page Down, Insert, Delete).
  // kCharacter: an ASCII character or a control code (Ctrl with a letter).
  std::uint8_t value = 0;
  std::uint8_t modifiers = 0;
};

// The PC key, or nothing where the PC has none (Alt with a cursor key, a
// function key with Ctrl and Alt). A character without Alt, Ctrl+2 and the
// watched keys aside, is no table key: the source types it as it is.
std::optional<Key> pcKeyOf(NeutralKey key);

}  // namespace kromatik
