// ASCII letter case, the only case the program knows: a to z and A to Z.
#pragma once

#include <string>
#include <string_view>

namespace kromatik {

constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool isLetter(char c) { return upperCase(c) >= 'A' && upperCase(c) <= 'Z'; }
// The value of a hex digit in either case, or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return upperCase(c) >= 'A' && upperCase(c) <= 'F' ? upperCase(c) - 'A' + 10 : -1;
}

inline std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCase(c);
  return out;
}

}  // namespace kromatik
