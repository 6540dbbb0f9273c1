#include "main/run_program.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/screen_flow.h"
#include "host/platform.h"

namespace kromatik {

int runProgram(std::vector<std::string> arguments) {
  if (isVersionSwitch(commandTailFrom(arguments))) {
    const std::string text = versionText(kLicenceFile);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  Host host = makeHost();
  Services services(*host.terminal, *host.printer, *host.files, std::move(arguments));
  try {
    ScreenFlow(services).run();
  } catch (const ProgramExit&) {
    host.terminal->endAsAsked();
  } catch (...) {
    services.handBack();  // whatever went wrong, the terminal is handed back
    throw;
  }
  return 0;
}

}  // namespace kromatik
