/*
 * Sorts the interactive program's command tail into prompting or direct use, recognises its help
 * and version switches, and words the version text.
 */
#include "app/command_line.h"

#include "core/text.h"

namespace kromatik {

namespace {
// The last one is the GNU convention, one more way to ask.
constexpr std::string_view kHelpSwitches[] = {"?", "HELP", "-?", "-HELP", "/?", "/HELP", "--HELP"};
}

// A help switch counts as kDirect too, so the caller has to test isHelpSwitch before taking the
// tail for a file name.
RunMode runModeOf(std::string_view commandTail) {
  return commandTail.empty() ? RunMode::kInteractive : RunMode::kDirect;
}

bool isHelpSwitch(std::string_view commandTail) {
  for (std::string_view help : kHelpSwitches)
    if (textEquals(commandTail, help)) return true;
  return false;
}

bool isVersionSwitch(std::string_view commandTail) { return textEquals(commandTail, "--VERSION"); }

std::string versionText(std::string_view licenceFile) {
  return "kromatik 1.0\nReleased under the MIT licence (see " + std::string(licenceFile) + "); there is no warranty.\n";
}

}  // namespace kromatik
