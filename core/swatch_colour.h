// A swatch's colour as a terminal takes it: a background of 24 bits where
// the terminal says so, else the nearest of the 256-colour cube. The
// painter's swatches and the scripts' text share it.
#pragma once

#include <cstdint>
#include <string>

#include "core/terminal_traits.h"

namespace kromatik {

// The colour of the 6x6x6 cube of a 256-colour terminal nearest to one.
int cubeIndex(std::uint32_t rgb);

// Appends the sequence that sets the background to rgb (0xRRGGBB); nothing
// for ColourDepth::kNone.
void appendBackground(std::string& out, std::uint32_t rgb, ColourDepth depth);

}  // namespace kromatik
