// What the terminfo database says of a terminal where terminals differ:
// whether erasing fills with the background set, whether characters can be
// put in and taken out mid-row, whether it has colours, whether its cursor
// can be hidden and have its style and colour set, the keypad's transmit
// mode, and what the editing, cursor and function keys send in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/vt/key_decoder.h"

namespace kromatik {

struct TerminalDescription {
  bool backgroundErase = false;  // bce
  bool insertDelete = false;     // ich and dch both
  int colours = 0;               // colors, 0 where it has none
  bool cursorVisibility = false; // civis and cnorm
  bool cursorStyle = false;      // Ss, an extended capability
  bool cursorColour = false;     // Cs, an extended capability
  std::string keypadOn, keypadOff;  // smkx, rmkx
  std::vector<DescribedKey> keys;   // of the CSI and SS3 forms, as sent with the keypad on
};

// The description of that terminal type from the terminfo database;
// nothing where the database has none.
std::optional<TerminalDescription> describeTerminal(const char* term);

}  // namespace kromatik
