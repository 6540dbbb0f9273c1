// A Windows command line split into its arguments as the C runtime splits
// it (blanks between arguments, quotes around blanks, backslashes doubled
// before a quote), each with whether any of it stood in quotes: a program
// there expands its own patterns, and a quoted pattern is a name as typed.
// Pure, so the rules are tested on every platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kromatik {

struct CommandWord {
  std::wstring text;
  bool quoted = false;
  bool operator==(const CommandWord&) const = default;
};

// The program's own name first, then each argument.
std::vector<CommandWord> splitCommandLine(std::wstring_view line);

}  // namespace kromatik
