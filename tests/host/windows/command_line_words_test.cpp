/*
 * Feeds whole command lines to splitCommandLine and compares the words that come back, each a text
 * with a flag for quoting. The program's name is the first word, so the table test checks and
 * drops it before it compares the arguments.
 */
#include "host/windows/command_line_words.h"

#include <gtest/gtest.h>

namespace kromatik {
namespace {

struct Case {
  std::wstring_view line;
  std::vector<CommandWord> words;  // after the program's name
};

TEST(CommandLineWords, ArgumentsAsTheRuntimeSplitsThem) {
  // Two backslashes before a quote give one, and the quote still opens or closes; three give one
  // and a literal quote, which leaves the flag false.
  const Case cases[] = {
      {L"k a  b\t c  ", {{L"a", false}, {L"b", false}, {L"c", false}}},
      {L"k C:\\Games\\Drivers\\*.drv", {{L"C:\\Games\\Drivers\\*.drv", false}}},
      {L"k \"*.drv\" x?.drv", {{L"*.drv", true}, {L"x?.drv", false}}},
      {L"k a\"b c\"d", {{L"ab cd", true}}},
      {L"k \"\" x", {{L"", true}, {L"x", false}}},
      {L"k \"a\"\"b\"", {{L"a\"b", true}}},
      // Backslashes are literal except before a quote.
      {L"k a\\\\b \\\\server\\share", {{L"a\\\\b", false}, {L"\\\\server\\share", false}}},
      {L"k a\\\"b", {{L"a\"b", false}}},
      {L"k a\\\\\"b c\"", {{L"a\\b c", true}}},
      {L"k a\\\\\\\"b", {{L"a\\\"b", false}}},
      {L"k \"C:\\My Cars\\\\\" x", {{L"C:\\My Cars\\", true}, {L"x", false}}},
      {L"k \"open", {{L"open", true}}},
      {L"k", {}},
  };
  for (const Case& c : cases) {
    std::vector<CommandWord> words = splitCommandLine(c.line);
    // Fatal, because front() and erase() below need a first word.
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front().text, L"k");
    words.erase(words.begin());
    EXPECT_EQ(words, c.words) << std::string(c.line.begin(), c.line.end());
  }
}

// The blank inside the quotes must not split the path, so two words come back, not three.
TEST(CommandLineWords, TheProgramsNameKeepsItsBackslashesAndBlanksInQuotes) {
  const std::vector<CommandWord> words = splitCommandLine(L"\"C:\\Program Files\\kromatik.exe\" --show");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, L"C:\\Program Files\\kromatik.exe");
  EXPECT_EQ(words[1], (CommandWord{L"--show", false}));
}

}  // namespace
}  // namespace kromatik
