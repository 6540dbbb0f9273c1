// The command line for scripts: --list, --show, --apply and --restore with
// their options, parsed as getopt_long parses (options anywhere, a value
// after '=' or a blank, unambiguous abbreviations, grouped short options,
// "--" as their end; names in their letter case). A command line with none
// of these options is the interactive program's command tail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheme_catalogue.h"

namespace kromatik {

struct BatchCommand {
  enum class Action : std::uint8_t { kHelp, kVersion, kList, kShow, kApply, kRestore };
  enum class Format : std::uint8_t { kText, kTsv, kJson };
  // Swatches beside the colours in text: where standard output is a
  // terminal, always, or never (--color, as GNU ls takes it).
  enum class Colour : std::uint8_t { kAuto, kAlways, kNever };
  Action action = Action::kHelp;
  Format format = Format::kText;
  Colour colour = Colour::kAuto;
  bool dryRun = false;
  RgbTriple primary, secondary;  // kApply
  std::vector<std::string_view> files;  // into the arguments parsed, which outlive it
  std::optional<std::string_view> filesFrom;  // --files0-from: a file of NUL-separated names, "-" standard input
  std::string_view restoreLog;  // kRestore: what an earlier --apply wrote, "-" standard input
};

// Whether the arguments are the scripts' command line: one of them, before
// a "--", is a long option (--anything) or a group of the short ones.
bool isBatchCommandLine(const std::vector<std::string>& arguments);

// The command, or the one-line reason it is no command (a usage error).
struct ParsedCommand {
  std::optional<BatchCommand> command;
  std::string problem;
};
ParsedCommand parseBatchCommand(const std::vector<std::string>& arguments);

}  // namespace kromatik
