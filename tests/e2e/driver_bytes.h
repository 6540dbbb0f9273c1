// The driver file the scripts' tests recolour: every byte differs, so a
// byte written where it should not be shows.
#pragma once

#include <string>
#include <string_view>

namespace kromatik::e2e {

// Colours at 72 to 74 and 76 to 78, as stored (blue, green, red).
inline std::string driver(std::string_view primaryBgr = std::string_view("\x01\x02\x03", 3),
                          std::string_view secondaryBgr = std::string_view("\x04\x05\x06", 3)) {
  std::string bytes;
  for (int i = 0; i < 96; ++i) bytes += static_cast<char>(i + 100);
  bytes.replace(72, 3, primaryBgr);
  bytes.replace(76, 3, secondaryBgr);
  return bytes;
}

// What --apply=J and --apply=T make of driver().
inline const std::string kJeepDriver = driver(std::string_view("\x3c\x50\x00", 3), std::string_view("\x78\xa0\xaa", 3));
inline const std::string kTruenoDriver = driver(std::string_view("\xff\xff\xff", 3), std::string_view("\x00\x00\x00", 3));

}  // namespace kromatik::e2e
