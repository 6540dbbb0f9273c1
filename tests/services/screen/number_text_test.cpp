/*
 * Checks numberText against a table: a blank or minus sign first, then the decimal digits, then
 * one trailing blank.
 */
#include "services/screen/number_text.h"

#include <gtest/gtest.h>

namespace kromatik {

TEST(NumberText, SignDigitsAndTrailingBlank) {
  const struct {
    // 64 bits wide, since 5000000000 does not fit in 32.
    std::int64_t value;
    const char* text;
  } cases[] = {
      {190, " 190 "}, {30, " 30 "}, {0, " 0 "}, {255, " 255 "}, {-32768, "-32768 "},
      {-1, "-1 "},    {2147483647, " 2147483647 "}, {-2147483648LL, "-2147483648 "},
      {5000000000LL, " 5000000000 "},  // free space beyond 32 bits, in full
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

}  // namespace kromatik
