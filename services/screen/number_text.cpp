#include "services/screen/number_text.h"

namespace kromatik {

Text numberText(std::int64_t value) {
  // The magnitude as unsigned, so the most negative value does not overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  Text digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace kromatik
