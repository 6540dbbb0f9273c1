// The command line for scripts: --list, --show and --apply with their
// options, recognised only when the command line starts with "--" or is
// "-h"; every other command line is the interactive program's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheme_catalogue.h"

namespace kromatik {

struct BatchCommand {
  enum class Action : std::uint8_t { kHelp, kVersion, kList, kShow, kApply };
  enum class Format : std::uint8_t { kText, kTsv, kJson };
  Action action = Action::kHelp;
  Format format = Format::kText;
  bool dryRun = false;
  RgbTriple primary, secondary;  // kApply
  std::vector<std::string_view> files;  // into the arguments parsed, which outlive it
};

// Whether the arguments are the scripts' command line.
bool isBatchCommandLine(const std::vector<std::string>& arguments);

// The command, or the one-line reason it is no command (a usage error).
struct ParsedCommand {
  std::optional<BatchCommand> command;
  std::string problem;
};
ParsedCommand parseBatchCommand(const std::vector<std::string>& arguments);

// A colour as #RRGGBB, and back; nothing for any other text.
std::string hexColour(const RgbTriple& colour);
std::optional<RgbTriple> colourFromHex(std::string_view text);

}  // namespace kromatik
