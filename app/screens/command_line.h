#pragma once

#include <string>
#include <string_view>

namespace kromatik {

enum class RunMode { kDirect, kInteractive };

// Direct when the command tail is not empty.
RunMode runModeOf(std::string_view commandTail);

// The command tail arrives upper-cased, so a switch typed in any letter
// case is recognised; nothing else (an abbreviation, more text) is one.
bool isHelpSwitch(std::string_view commandTail);

// What --version prints, naming the file the package carries the licence in.
std::string versionText(std::string_view licenceFile);

}  // namespace kromatik
