// Names quoted as GNU ls quotes them in its shell-escape style (each
// expectation is what ls printed for that name in a UTF-8 locale), and
// read back from exactly that spelling only.
#include "app/scripts/shell_quote.h"

#include <gtest/gtest.h>

namespace kromatik {
namespace {

TEST(ShellQuote, AsLsQuotesAndReadBack) {
  const struct {
    std::string name, quoted;
  } cases[] = {
      {"plain.drv", "plain.drv"},
      {"a.drv ", "'a.drv '"},
      {"[x].drv", "'[x].drv'"},
      {"tab\tname.drv", "'tab'$'\\t''name.drv'"},
      {"it's.drv", "\"it's.drv\""},
      {"a'$b", "'a'\\''$b'"},
      {"a\"b'c", "'a\"b'\\''c'"},
      {"'\t", "''\\'''$'\\t'"},
      {"\t'x", "''$'\\t'\\''x'"},
      {"#a.drv", "'#a.drv'"},
      {"a#b.drv", "a#b.drv"},
      {"~a.drv", "'~a.drv'"},
      {"a~b", "a~b"},
      {"a=b", "'a=b'"},
      {"-a", "-a"},
      {"a%b+c,d:e@f]g{h}", "a%b+c,d:e@f]g{h}"},
      // Not as ls: braces bash would expand are quoted.
      {"a{b,c}.drv", "'a{b,c}.drv'"},
      {"x{1..3}.drv", "'x{1..3}.drv'"},
      {"{", "'{'"},
      {"}", "'}'"},
      // Double quotes only where a single quote is all that needs them.
      {"it's;x.drv", "'it'\\''s;x.drv'"},
      // The line and paragraph separators are escaped, as ls escapes them.
      {"a\xe2\x80\xa8" "b", "'a'$'\\342\\200\\250''b'"},
      {"\xe2\x80\xa9", "''$'\\342\\200\\251'"},
      {"\x01" "a", "''$'\\001''a'"},
      {"a\x7f", "'a'$'\\177'"},
      {"\xc2\x85x", "''$'\\302\\205''x'"},
      {"caf\xe9", "'caf'$'\\351'"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\x1b[1m", "''$'\\033''[1m'"},
      {"\a\b\f\r\v", "''$'\\a\\b\\f\\r\\v'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
      {"\xe6\x97\xa5", "\xe6\x97\xa5"},
      // Not as ls: U+FEFF, which at a log's start is its byte-order mark.
      {"\xef\xbb\xbf" "a", "''$'\\357\\273\\277''a'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shellQuoted(c.name), c.quoted) << c.name;
    const std::string kept = c.quoted + "  rest";
    std::string_view line = kept;
    std::string unquoted;
    std::string_view back;
    ASSERT_TRUE(takeShellQuoted(line, back, unquoted)) << c.quoted;
    EXPECT_EQ(back, c.name);
    EXPECT_EQ(line, "  rest") << c.quoted;
  }
  // In a locale that is not UTF-8 every byte beyond ASCII is escaped, as
  // ls escapes it there: a terminal that reads 8-bit controls would take
  // 0x9B for CSI. A log so written is read back in any locale.
  const struct {
    std::string name, quoted;
  } ascii[] = {
      {"x\xc3\x9b" "2J.drv", "'x'$'\\303\\233''2J.drv'"},
      {"caf\xc3\xa9.drv", "'caf'$'\\303\\251''.drv'"},
      {"plain.drv", "plain.drv"},
  };
  for (const auto& c : ascii) {
    EXPECT_EQ(shellQuoted(c.name, Charset::kAscii), c.quoted) << c.name;
    for (const char byte : shellQuoted(c.name, Charset::kAscii)) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << c.name;
    std::string_view line = c.quoted;
    std::string unquoted;
    std::string_view back;
    ASSERT_TRUE(takeShellQuoted(line, back, unquoted)) << c.quoted;
    EXPECT_EQ(back, c.name);
  }
  // Another spelling of the same name is no name of ours.
  for (const std::string_view other : {"'plain.drv'", "a\\ b", "$'a'", "\"a b\"", "'a"}) {
    std::string_view line = other;
    std::string unquoted;
    std::string_view back;
    EXPECT_FALSE(takeShellQuoted(line, back, unquoted)) << other;
  }
}

}  // namespace
}  // namespace kromatik
