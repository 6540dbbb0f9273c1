/*
 * Turns the scripts' arguments into a BatchCommand or a one-line reason why they are none. One
 * function tells whether the arguments are meant for scripts at all; the other runs getopt_long
 * over them, gathers what it finds and only then checks that the parts go together. The result's
 * file names and log name are views into the argument strings, which must therefore outlive it.
 * getopt_long keeps its state in globals, so two parses must not run at the same time.
 */
#include "app/scripts/batch_command.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>

#include "app/scripts/batch_log.h"
#include "core/ascii.h"

namespace kromatik {

namespace {

// A scheme key (either letter case), or one or two colours.
bool parseApply(std::string_view wanted, BatchCommand& command) {
  // Scheme keys come first; only a text that is no key is read as colours. The command is written
  // on success alone.
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    if (isKey(wanted, scheme.key())) {
      command.primary = scheme.primary;
      command.secondary = scheme.secondary;
      return true;
    }
  }
  // Without a slash the one colour serves as both: #FF8000 sets primary and secondary to 255, 128,
  // 0. With a slash both sides must be colours, so "#FF8000/" is refused for its empty second
  // half.
  const std::size_t slash = wanted.find('/');
  const std::optional<RgbTriple> primary = colourFromHex(wanted.substr(0, slash));
  const std::optional<RgbTriple> secondary =
      slash == std::string_view::npos ? primary : colourFromHex(wanted.substr(slash + 1));
  if (!primary || !secondary) return false;
  command.primary = *primary;
  command.secondary = *secondary;
  return true;
}

// '-' first: every word comes back in its place, an operand as 1, so options
// stand anywhere whatever POSIXLY_CORRECT says; ':' first after it: a
// missing value is ':', not '?'.
constexpr char kShortOptions[] = "-:hn";

// Starts above every char value, so no long option can be mistaken for a short one, for the
// operand code 1, or for ':' and '?'.
enum LongOnly : int { kVersion = 256, kList, kShow, kApply, kFormat, kFilesFrom, kRestore, kColor };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"list", no_argument, nullptr, kList},
    {"show", no_argument, nullptr, kShow},
    {"apply", required_argument, nullptr, kApply},
    {"restore", required_argument, nullptr, kRestore},
    {"dry-run", no_argument, nullptr, 'n'},
    {"format", required_argument, nullptr, kFormat},
    {"files0-from", required_argument, nullptr, kFilesFrom},
    {"color", optional_argument, nullptr, kColor},
    {nullptr, 0, nullptr, 0},
};

// Every letter must be a known one: -hn is a group, but -nx, a lone "-" and anything starting with
// "--" are not.
bool isShortGroup(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return false;
  for (const char c : argument.substr(1))
    if (c != 'h' && c != 'n') return false;
  return true;
}

// The long options a given --name may stand for: itself, or every one it begins.
std::vector<std::string_view> meant(std::string_view given) {
  // The caller makes sure given starts with "--". The value is cut off too, so --f=x is looked up
  // as "f" and yields format and files0-from.
  given.remove_prefix(2);
  given = given.substr(0, given.find('='));
  std::vector<std::string_view> names;
  for (const option& o : kLongOptions) {
    if (!o.name) break;
    const std::string_view name = o.name;
    if (name == given) return {name};
    if (name.compare(0, given.size(), given) == 0) names.push_back(name);
  }
  return names;
}

// Runs getopt_long afresh over arguments: its state is the process's. An
// optind of 0 starts it over in glibc and in mingw-w64's alike.
void restartGetopt() {
  optind = 0;
  // Keeps getopt_long from printing its own messages; the parser below words them itself.
  opterr = 0;
}

}  // namespace

bool isBatchCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a == "--") return false;
    if ((a.size() > 2 && a.compare(0, 2, "--") == 0) || isShortGroup(a)) return true;
  }
  return false;
}

ParsedCommand parseBatchCommand(const std::vector<std::string>& arguments) {
  using Action = BatchCommand::Action;
  BatchCommand command;
  // Empty until an action is seen, since the command's own default, kHelp, could not be told from
  // a choice.
  std::optional<Action> action;
  std::string actionGiven;  // the word that chose it, as typed
  std::optional<std::string_view> applied;
  bool help = false, version = false;
  std::string problem;  // the first; help and version win over it
  // The strings are only read, though getopt_long's signature wants them non-const. Slot 0 is the
  // program name, which it skips; the closing null is not counted in argc.
  std::vector<char*> argv{const_cast<char*>("kromatik")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  const auto fail = [&](std::string why) {
    if (problem.empty()) problem = std::move(why);
  };
  restartGetopt();
  for (;;) {
    const int at = optind;
    const int got = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (got == -1) break;
    // The argument getopt_long just read, for the messages.
    const std::string_view given = argv[std::min(std::max(at, optind - 1), argc - 1)];
    const std::string typed(given.substr(0, given.find('=')));
    // Cases that choose an action break and reach the check below the switch. All others must
    // continue: chosen is empty for them, and that check dereferences it.
    std::optional<Action> chosen;
    switch (got) {
      case 1: command.files.emplace_back(optarg); continue;
      case 'h': help = true; continue;
      case kVersion: version = true; continue;
      case kList: chosen = Action::kList; break;
      case kShow: chosen = Action::kShow; break;
      case kRestore:
        chosen = Action::kRestore;
        if (*optarg == '\0') fail(typed + " needs a log: --restore=LOG (- for standard input)");
        command.restoreLog = optarg;
        break;
      case kApply:
      {
        chosen = Action::kApply;
        // Parsed into a separate command so that the colours of an earlier --apply are still there
        // to compare with. A key and the hex colours it stands for therefore count as the same
        // wish.
        BatchCommand wanted;
        if (!parseApply(optarg, wanted)) {
          fail("--apply takes a scheme key or #RRGGBB[/#RRGGBB], not '" + std::string(optarg) + "'");
          break;
        }
        // The same colours twice are one wish; two different ones are no wish.
        if (applied && (wanted.primary.packed() != command.primary.packed() ||
                        wanted.secondary.packed() != command.secondary.packed()))
          fail("--apply given twice: '" + std::string(*applied) + "' and '" + optarg + "'");
        applied = optarg;
        command.primary = wanted.primary;
        command.secondary = wanted.secondary;
        break;
      }
      case 'n': command.dryRun = true; continue;
      case kFormat: {
        const std::string_view format = optarg;
        if (format == "text") command.format = BatchCommand::Format::kText;
        else if (format == "tsv") command.format = BatchCommand::Format::kTsv;
        else if (format == "json") command.format = BatchCommand::Format::kJson;
        else fail("--format is text, tsv or json, not '" + std::string(format) + "'");
        continue;
      }
      case kColor: {
        // As GNU ls: alone it is always; its words and their other names,
        // each shortened while it names one of the three (al, nev, a is none).
        const std::string_view when = optarg ? optarg : "always";
        using Colour = BatchCommand::Colour;
        static constexpr std::pair<std::string_view, Colour> kWords[] = {
            {"always", Colour::kAlways}, {"yes", Colour::kAlways}, {"force", Colour::kAlways},
            {"never", Colour::kNever},   {"no", Colour::kNever},   {"none", Colour::kNever},
            {"auto", Colour::kAuto},     {"tty", Colour::kAuto},   {"if-tty", Colour::kAuto}};
        std::optional<Colour> chosen;
        bool ambiguous = false;
        for (const auto& [word, colour] : kWords) {
          if (word == when) {  // a whole word wins over the words it begins
            chosen = colour;
            ambiguous = false;
            break;
          }
          if (!when.empty() && word.starts_with(when)) {
            // Two words clash only if their meanings differ: "n" begins never, no and none, all
            // kNever, and is accepted, while "a" begins always and auto and is refused. An empty
            // value matches nothing.
            ambiguous = ambiguous || (chosen && *chosen != colour);
            chosen = colour;
          }
        }
        if (chosen && !ambiguous) command.colour = *chosen;
        else fail("--color is auto, always or never, not '" + std::string(when) + "'");
        continue;
      }
      case kFilesFrom:
        if (*optarg == '\0') fail(typed + " needs a file: --files0-from=F (- for standard input)");
        command.filesFrom = optarg;
        continue;
      case ':':
        // A value can be missing only at the end of the line, because a required one otherwise
        // takes the next word, even one like --list. optopt then holds the option's code.
        if (optopt == kApply) fail("--apply needs a scheme: --apply=KEY or --apply=#RRGGBB[/#RRGGBB]");
        else fail(typed + " needs a value");
        continue;
      default: {
        if (given.compare(0, 2, "--") != 0) {
          fail("unknown option -" + std::string(1, static_cast<char>(optopt)));
          continue;
        }
        // getopt_long gives '?' for three different mistakes, and the number of names that fit
        // tells them apart: several mean an ambiguous abbreviation, none an unknown option, and
        // exactly one a value given to an option that takes none, as in --list=x.
        const std::vector<std::string_view> names = meant(given);
        if (names.size() > 1) {
          std::string all;
          for (const std::string_view name : names) all += (all.empty() ? "--" : ", --") + std::string(name);
          fail("ambiguous option " + std::string(given) + ": " + all);
        } else if (names.size() == 1) {
          fail("--" + std::string(names.front()) + " takes no value");
        } else {
          fail("unknown option " + std::string(given));
        }
        continue;
      }
    }
    // Repeating the same action is allowed; only a different one is a conflict.
    if (action && *action != *chosen) fail("one action at a time, not both " + actionGiven + " and " + std::string(given));
    if (!action) actionGiven = given;
    action = chosen;
  }
  // Operands before a "--" already came as code 1, so these are the words after it, taken as files
  // even if they begin with '-'.
  for (int i = optind; i < argc; ++i) command.files.emplace_back(argv[static_cast<std::size_t>(i)]);
  // Help wins over version, and either one drops the stored problem and skips the checks below.
  if (help || version) {
    command.action = help ? Action::kHelp : Action::kVersion;
    return {command, {}};
  }
  const auto usage = [](std::string why) { return ParsedCommand{std::nullopt, std::move(why)}; };
  if (!problem.empty()) return usage(problem);
  if (!action) return usage(command.files.empty() ? "no action: --list, --show, --apply or --restore"
                                                  : "no action for the files: --show or --apply");
  command.action = *action;
  // The list and restore actions take no files, neither as operands nor through --files0-from; the
  // other two need exactly one of these sources.
  const bool takesFiles = command.action == Action::kShow || command.action == Action::kApply;
  if (command.filesFrom && !takesFiles) return usage("--files0-from goes with --show or --apply");
  if (command.filesFrom && !command.files.empty())
    return usage("no FILE beside --files0-from: '" + std::string(command.files.front()) + "'");
  if (takesFiles && command.files.empty() && !command.filesFrom) return usage("no FILE given");
  if (!takesFiles && !command.files.empty())
    return usage("no FILE is taken here: '" + std::string(command.files.front()) + "'");
  if (command.dryRun && command.action != Action::kApply && command.action != Action::kRestore)
    return usage("--dry-run goes with --apply or --restore");
  return {command, {}};
}

}  // namespace kromatik
