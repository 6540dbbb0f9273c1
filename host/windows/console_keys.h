// The PC keys of the Windows console's key events: its records carry the
// scan code and the state of Shift, Ctrl and Alt, so they map straight to
// the codes the line editor takes.
#pragma once

#include <cstdint>
#include <optional>

#include "core/key.h"

namespace kromatik {

struct ConsoleKeyEvent {
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char32_t character = 0;  // 0 when the key types none
  bool shift = false, ctrl = false, alt = false;
};

// The key a key-down event is, or nothing (a modifier alone, or a key the
// PC has no code for).
std::optional<Key> keyOf(const ConsoleKeyEvent& event);

}  // namespace kromatik
