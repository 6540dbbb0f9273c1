/*
 * Writes a 24-bit colour as a terminal background sequence, exact or reduced to a cube index from
 * 16 to 231.
 */
#include "core/swatch_colour.h"

namespace kromatik {

int cubeIndex(std::uint32_t rgb) {
  // Channel levels are 0, 95, 135, 175, 215, 255 and the cuts lie midway: 114 gives 1, 115 gives
  // (115 - 35) / 40 = 2.
  const auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  return 16 + 36 * level((rgb >> 16) & 0xFF) + 6 * level((rgb >> 8) & 0xFF) + level(rgb & 0xFF);
}

void appendBackground(std::string& out, std::uint32_t rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kNone: return;
    case ColourDepth::kTrue:
      out += "\x1b[48;2;" + std::to_string((rgb >> 16) & 0xFF) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
             std::to_string(rgb & 0xFF) + 'm';
      return;
    case ColourDepth::k256: out += "\x1b[48;5;" + std::to_string(cubeIndex(rgb)) + 'm'; return;
  }
}

}  // namespace kromatik
