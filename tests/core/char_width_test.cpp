// The columns a terminal gives each character, by the program's own table.
#include "core/char_width.h"

#include <gtest/gtest.h>

namespace kromatik {
namespace {

// Widths add up by character, not by byte: two ideographs of 2 columns and the four of ".drv" make
// 8. A byte that decodes to nothing still takes one column, so "caf" and E9 make 4, while
// combining marks add none.
TEST(CharWidth, WideCombiningAndTheRest) {
  const struct {
    const char* what;
    std::string text;
    std::size_t columns;
  } cases[] = {
      {"ASCII", "a.drv", 5},
      {"Latin", "caf\xc3\xa9", 4},
      {"CJK ideographs", "\xe6\x97\xa5\xe6\x9c\xac.drv", 8},
      {"Hangul syllable", "\xea\xb0\x80", 2},
      {"fullwidth A", "\xef\xbc\xa1", 2},
      {"an emoji", "\xf0\x9f\x98\x80", 2},
      {"a combining acute", "e\xcc\x81", 1},
      {"a zero-width space", "a\xe2\x80\x8b" "b", 2},
      {"a Hangul medial vowel", "\xe1\x85\xa1", 0},
      {"a byte of no character", "caf\xe9", 4},
      {"the soft hyphen shows", "\xc2\xad", 1},
      {"an unassigned code point beside the ideographs", "\xe9\xbf\xbf", 2},  // U+9FFF
  };
  for (const auto& c : cases) EXPECT_EQ(displayWidth(c.text), c.columns) << c.what;
}

// The table as made from Unicode's data: every range counts from its
// first code point to its last, both included.
namespace table {
struct CodeRange {
  char32_t first, last;
};
#include "core/char_width_table.inc"
}  // namespace table

TEST(CharWidth, EachRangeHoldsItsFirstAndLastCodePoint) {
  // A code point in both tables (a combining mark among the wide ones) takes no column.
  const auto zeroWidth = [](char32_t code) {
    for (const table::CodeRange& r : table::kZeroWidthRanges)
      if (code >= r.first && code <= r.last) return true;
    return false;
  };
  for (const table::CodeRange& r : table::kWideRanges)
    for (const char32_t code : {r.first, r.last})
      EXPECT_EQ(charWidth(code), zeroWidth(code) ? 0 : 2) << std::hex << static_cast<unsigned>(code);
  for (const table::CodeRange& r : table::kZeroWidthRanges)
    for (const char32_t code : {r.first, r.last}) EXPECT_EQ(charWidth(code), 0) << std::hex << static_cast<unsigned>(code);
}

}  // namespace
}  // namespace kromatik
