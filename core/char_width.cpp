/*
 * Sums terminal columns over UTF-8 text: displayWidth decodes one character at a time, and
 * charWidth looks its code up in the range tables, zero width before wide.
 */
#include "core/char_width.h"

#include <algorithm>

#include "core/utf8.h"

namespace kromatik {

namespace {

struct CodeRange {
  char32_t first, last;
};

#include "core/char_width_table.inc"

template <std::size_t N>
bool within(const CodeRange (&ranges)[N], char32_t code) {
  // The ranges must be ascending and disjoint: this finds the first one starting after the code,
  // so only the one before it can hold the code.
  const auto* found = std::upper_bound(std::begin(ranges), std::end(ranges), code,
                                       [](char32_t c, const CodeRange& r) { return c < r.first; });
  return found != std::begin(ranges) && code <= (found - 1)->last;
}

}  // namespace

int charWidth(char32_t code) {
  if (code < 0x300) return 1;  // the common case: no table
  if (within(kZeroWidthRanges, code)) return 0;
  return within(kWideRanges, code) ? 2 : 1;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      ++width;
      text.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    width += length == 0 ? 1 : static_cast<std::size_t>(charWidth(code));
    // Dropping one byte when nothing was decoded keeps the loop moving.
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return width;
}

}  // namespace kromatik
