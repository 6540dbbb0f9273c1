#include "host/platform.h"

#include <windows.h>

#include "host/windows/command_line_words.h"
#include "host/windows/wide_text.h"
#include "host/windows/windows_batch_process.h"
#include "host/windows/windows_files.h"
#include "host/windows/windows_printer.h"
#include "host/windows/windows_terminal.h"

namespace kromatik {

std::string licenceFile() { return "LICENSE.TXT"; }  // beside the program, in its zip
const char kHelpSwitches[] = "/?, ?, HELP, -?, -HELP and /HELP";

// The command line as typed, in UTF-16 (the narrow argv holds the ANSI
// code page), split as the C runtime splits it.
ProgramArguments programArguments(int, char**) {
  ProgramArguments given;
  const std::vector<CommandWord> words = splitCommandLine(GetCommandLineW());
  for (std::size_t i = 1; i < words.size(); ++i) {
    given.arguments.push_back(utf8From(words[i].text));
    given.patterns.push_back(!words[i].quoted && words[i].text.find_first_of(L"*?") != std::wstring::npos);
  }
  return given;
}

BatchHost makeBatchHost() { return {std::make_unique<WindowsFileSystem>(), std::make_unique<WindowsBatchProcess>()}; }

Host makeHost() {
  Host host;
  host.terminal = std::make_unique<WindowsTerminal>();
  host.printer = std::make_unique<WindowsPrinter>();
  host.files = std::make_unique<WindowsFileSystem>();
  return host;
}

}  // namespace kromatik
