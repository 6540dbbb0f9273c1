/*
 * Answers the version switch, or else builds the POSIX terminal, printer and files, hands them to
 * Services and runs the screens.
 */
#include <cstdio>

#include "app/screen_flow.h"
#include "host/posix_files.h"
#include "host/posix_printer.h"
#include "host/posix_standard_streams.h"
#include "host/posix_terminal.h"

namespace kromatik {

int runProgram(std::vector<std::string> arguments) {
  // Comes first: a file opened while descriptor 0, 1 or 2 is closed would take its number.
  openClosedStandardStreams();
  if (isVersionSwitch(commandTailFrom(arguments))) {
    std::fwrite(kVersionText.data(), 1, kVersionText.size(), stdout);
    return 0;
  }
  // Declared before services, so they are destroyed after it.
  PosixTerminal terminal;
  PosixPrinter printer;
  PosixFileSystem files;
  Services services(terminal, printer, files, std::move(arguments));
  try {
    ScreenFlow(services).run();
  } catch (const ProgramExit&) {
    terminal.endAsAsked();
  } catch (...) {
    services.finish();  // whatever went wrong, the terminal is handed back
    throw;
  }
  return 0;
}

}  // namespace kromatik
