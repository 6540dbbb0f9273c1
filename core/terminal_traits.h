// What the program knows of the terminal it shows its screen on.
#pragma once

#include <cstdint>
#include <string>

namespace kromatik {

enum class CursorShape : std::uint8_t { kUnderline, kHalfBlock };

// The background colours a terminal can show besides the console's black.
enum class ColourDepth : std::uint8_t { kNone, k256, kTrue };

struct TerminalTraits {
  bool utf8 = true;          // glyphs as UTF-8, else a 7-bit substitute
  bool linuxConsole = false; // cursor shapes by the Linux console's sequence
  ColourDepth colours = ColourDepth::kNone;  // for swatches
  // The terminal may be asked about its cursor: its answers come back among
  // the keys the program reads, and a DCS question reaches it whole.
  bool asksCursor = true;
  // Erasing fills with the background set (terminfo's bce); where it does
  // not, the console's blanks are written instead.
  bool backgroundErase = true;
  // Characters can be put in and taken out mid-row (terminfo's ich, dch).
  bool insertDelete = true;
  // The console's light grey on black can be set (terminfo's colors);
  // where not, the console shows in the terminal's default attributes.
  bool consoleColours = true;
  // The cursor can be hidden and shown again (terminfo's civis, cnorm).
  bool cursorVisibility = true;
  // The cursor's style and colour can be set (terminfo's Ss and Cs); where
  // the entry does not say so, only once the terminal has answered the
  // question about it.
  bool cursorStyle = true, cursorColour = true;
  // What turns the keypad's transmit mode on and off (terminfo's smkx,
  // rmkx): on while the program has the terminal, as the keys it was told
  // of are sent in that mode.
  std::string keypadOn, keypadOff;
};

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

struct CursorPosition {
  int row = 1;
  int column = 1;
};

}  // namespace kromatik
