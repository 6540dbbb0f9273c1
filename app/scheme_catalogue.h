// The twelve colour schemes, in menu order: one constant table from which
// the menu labels and the key table are derived.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kromatik {

struct RgbTriple {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;

  std::uint32_t packed() const {
    return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
  }
};

struct ColorScheme {
  std::string_view displayName;
  // Where the key character stands in the display name; it is shown in
  // square brackets in the menu and selects the scheme in both letter cases.
  std::size_t keyAt;
  RgbTriple primary;
  RgbTriple secondary;

  char key() const { return displayName[keyAt]; }
  std::string menuLabel() const;
  // Upper case first, then lower case; a digit is its own only key.
  bool selectedBy(std::string_view entry) const;
};

extern const std::array<ColorScheme, 12> kSchemeCatalogue;

// Whether the entry is this one-character key: a letter in either case (the
// upper-case one tested first), anything else as it is.
bool isKey(std::string_view entry, char key);

// Offsets of the colour bytes in a driver file, stored blue, green, red.
constexpr int kPrimaryBlueOffset = 72;
constexpr int kSecondaryBlueOffset = 76;

}  // namespace kromatik
