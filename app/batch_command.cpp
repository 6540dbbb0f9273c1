/*
 * Turns the argument list into one checked command or a one-line usage problem, and converts
 * colours to and from #RRGGBB text. parseBatchCommand walks the arguments once and returns at the
 * first bad option; how the action, the files and the dry run fit together is tested only after
 * the last argument. An --apply value goes through parseApply, which tries the catalogue's keys
 * before it hands the text to colourFromHex. File names stay views into the caller's strings.
 */
#include "app/batch_command.h"

#include <cstdio>

#include "core/ascii.h"

namespace kromatik {

namespace {

// Letter case is ignored, so --LIST matches --list. The size test comes first because the loop
// indexes both strings with one counter.
bool sameOption(std::string_view given, std::string_view name) {
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i)
    if (upperCase(given[i]) != upperCase(name[i])) return false;
  return true;
}

// -1 marks a character that is no hex digit, which colourFromHex tests for; 'c' becomes 'C' and
// gives 12.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = upperCase(c);
  return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// A scheme key (either letter case), or one or two colours.
bool parseApply(std::string_view wanted, BatchCommand& command) {
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    if (isKey(wanted, scheme.key())) {
      command.primary = scheme.primary;
      command.secondary = scheme.secondary;
      return true;
    }
  }
  // Without a slash, substr(0, npos) is the whole text and its colour serves for both. In
  // "#FF0000/#0000FF" the slash is at 7, so the halves are characters 0 to 6 and 8 onwards;
  // "#FF0000/" leaves an empty second half, which is refused. command is changed only when both
  // halves are good.
  const std::size_t slash = wanted.find('/');
  const std::optional<RgbTriple> primary = colourFromHex(wanted.substr(0, slash));
  const std::optional<RgbTriple> secondary =
      slash == std::string_view::npos ? primary : colourFromHex(wanted.substr(slash + 1));
  if (!primary || !secondary) return false;
  command.primary = *primary;
  command.secondary = *secondary;
  return true;
}

}  // namespace

// Only the first argument is looked at for "--", so "-n --apply=1 FILE" does not count. On a lone
// "-" the compare sees one character and gives no match.
bool isBatchCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  return arguments.front().compare(0, 2, "--") == 0 || (arguments.size() == 1 && arguments.front() == "-h");
}

std::string hexColour(const RgbTriple& colour) {
  char text[8];
  // The masks hold a component to two digits, so the seven characters and the closing NUL exactly
  // fill text.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
  return text;
}

std::optional<RgbTriple> colourFromHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    // Pair i sits at 1 + 2i and 2 + 2i, so i = 1 reads characters 3 and 4; the size test above
    // keeps the last index, 6, in range. "A0" gives 10 * 16 + 0 = 160.
    const int high = hexDigit(text[1 + 2 * i]), low = hexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    values[i] = high * 16 + low;
  }
  return RgbTriple{static_cast<std::int16_t>(values[0]), static_cast<std::int16_t>(values[1]),
                   static_cast<std::int16_t>(values[2])};
}

ParsedCommand parseBatchCommand(const std::vector<std::string>& arguments) {
  BatchCommand command;
  std::optional<BatchCommand::Action> action;
  bool optionsEnd = false;
  // Records the action and refuses a second, different one. The same action again passes, so of
  // two --apply options the later colours stand.
  const auto take = [&](BatchCommand::Action chosen) -> bool {
    if (action && *action != chosen) return false;
    action = chosen;
    return true;
  };
  for (const std::string& argument : arguments) {
    const std::string_view a = argument;
    // An empty argument and a lone "-" count as file names, as does everything after "--". Options
    // may also stand between or after files.
    if (optionsEnd || a.empty() || a.front() != '-' || a == "-") {
      command.files.push_back(argument);
      continue;
    }
    bool ok = true;
    if (a == "--") {
      optionsEnd = true;
    } else if (sameOption(a, "-h") || sameOption(a, "--help")) {
      ok = take(BatchCommand::Action::kHelp);
    } else if (sameOption(a, "--version")) {
      ok = take(BatchCommand::Action::kVersion);
    } else if (sameOption(a, "--list")) {
      ok = take(BatchCommand::Action::kList);
    } else if (sameOption(a, "--show")) {
      ok = take(BatchCommand::Action::kShow);
    } else if (sameOption(a.substr(0, 8), "--apply=")) {
      // The conflict is tested before the value, so --list followed by a bad --apply= reports the
      // two actions and not the value.
      if (!take(BatchCommand::Action::kApply)) {
        ok = false;
      } else if (!parseApply(a.substr(8), command)) {
        return {std::nullopt, "--apply takes a scheme key or #RRGGBB[/#RRGGBB], not '" + std::string(a.substr(8)) + "'"};
      }
    } else if (sameOption(a, "--apply")) {
      return {std::nullopt, "--apply needs a scheme: --apply=KEY or --apply=#RRGGBB[/#RRGGBB]"};
    } else if (sameOption(a, "-n") || sameOption(a, "--dry-run")) {
      command.dryRun = true;
    } else if (sameOption(a.substr(0, 9), "--format=")) {
      const std::string_view format = a.substr(9);
      if (sameOption(format, "text")) command.format = BatchCommand::Format::kText;
      else if (sameOption(format, "tsv")) command.format = BatchCommand::Format::kTsv;
      else if (sameOption(format, "json")) command.format = BatchCommand::Format::kJson;
      else return {std::nullopt, "--format is text, tsv or json, not '" + std::string(format) + "'"};
    } else {
      return {std::nullopt, "unknown option " + std::string(a)};
    }
    if (!ok) return {std::nullopt, "one of --list, --show and --apply at a time"};
  }
  // command.action starts out as kHelp, so only the separate optional can tell that no action was
  // given.
  if (!action) return {std::nullopt, command.files.empty() ? "no action: --list, --show or --apply" : "no action for the files: --show or --apply"};
  command.action = *action;
  const bool takesFiles = command.action == BatchCommand::Action::kShow || command.action == BatchCommand::Action::kApply;
  if (takesFiles && command.files.empty()) return {std::nullopt, "no FILE given"};
  if (!takesFiles && !command.files.empty())
    return {std::nullopt, "no FILE is taken here: '" + std::string(command.files.front()) + "'"};
  // This has to wait until the loop is over, since -n may come before --apply.
  if (command.dryRun && command.action != BatchCommand::Action::kApply) return {std::nullopt, "--dry-run goes with --apply"};
  return {command, {}};
}

}  // namespace kromatik
