/*
 * Splits a packed colour into its channels and appends them as an SGR background sequence, going
 * through the cube index only at 256 colours.
 */
#include "core/swatch_colour.h"

#include "core/decimal.h"

namespace kromatik {

int cubeIndex(std::uint32_t rgb) {
  // The cube's levels are 0, 95, 135, 175, 215 and 255, so the cuts lie midway: 0xFF8000 gives 5,
  // 2, 0, hence 16 + 180 + 12 = 208.
  const auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  return 16 + 36 * level((rgb >> 16) & 0xFF) + 6 * level((rgb >> 8) & 0xFF) + level(rgb & 0xFF);
}

void appendBackground(std::string& out, std::uint32_t rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kNone: return;
    case ColourDepth::kTrue:
      out += "\x1b[48;2;";
      appendDecimal(out, (rgb >> 16) & 0xFF);
      out += ';';
      appendDecimal(out, (rgb >> 8) & 0xFF);
      out += ';';
      appendDecimal(out, rgb & 0xFF);
      out += 'm';
      return;
    case ColourDepth::k256:
      out += "\x1b[48;5;";
      appendDecimal(out, static_cast<unsigned>(cubeIndex(rgb)));
      out += 'm';
      return;
  }
}

}  // namespace kromatik
