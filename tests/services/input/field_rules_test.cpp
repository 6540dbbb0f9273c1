/*
 * Checks how fieldOf reduces an entered line to its single field, or refuses the line by returning
 * an empty optional.
 */
#include "services/input/field_rules.h"

#include <gtest/gtest.h>

namespace kromatik {

TEST(FieldRules, AcceptedLinesAndTheirField) {
  const struct {
    const char* line;
    const char* field;
  } cases[] = {
      {"", ""},
      {"    ", ""},
      {"  abc  ", "abc"},
      {"a b", "a b"},
      {"\"a,b\"", "a,b"},
      {"\"  abc  \"", "  abc  "},
      {"\"\"", ""},
      {"\"open to the end  ", "open to the end  "},
      {"\"abc\"   ", "abc"},
      {"ab\"c", "ab\"c"},
      {"  \"x\"", "x"},
      {"quit", "quit"},
      {"CaR.dRv", "CaR.dRv"},
  };
  for (const auto& c : cases) {
    const std::optional<Text> field = fieldOf(c.line);
    // Must be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(field.has_value()) << '[' << c.line << ']';
    EXPECT_EQ(*field, c.field) << '[' << c.line << ']';
  }
}

// A comma is refused outside quotes, and only blanks may follow a closing quote.
TEST(FieldRules, RefusedLines) {
  for (const char* line : {"a,b", "abc,", ",", "  ,  ", "\"abc\"x", "\"a\",b", "\"a\" \"b\""})
    EXPECT_FALSE(fieldOf(line).has_value()) << '[' << line << ']';
}

}  // namespace kromatik
