#include "app/screens/command_line.h"

#include "core/text.h"

namespace kromatik {

namespace {
// The six switches of the usage screen; --help and -h are the scripts'
// command line's, which prints its usage instead.
constexpr std::string_view kHelpSwitches[] = {"?", "HELP", "-?", "-HELP", "/?", "/HELP"};
}

RunMode runModeOf(std::string_view commandTail) {
  return commandTail.empty() ? RunMode::kInteractive : RunMode::kDirect;
}

bool isHelpSwitch(std::string_view commandTail) {
  for (std::string_view help : kHelpSwitches)
    if (textEquals(commandTail, help)) return true;
  return false;
}

std::string versionText(std::string_view licenceFile) {
  return "kromatik 1.0\nReleased under the MIT licence (see " + std::string(licenceFile) + "); there is no warranty.\n";
}

}  // namespace kromatik
