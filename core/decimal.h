// A number's decimal digits appended in place: no string of its own made
// for each number of a control sequence.
#pragma once

#include <charconv>
#include <string>

namespace kromatik {

inline void appendDecimal(std::string& out, unsigned n) {
  char digits[10];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace kromatik
