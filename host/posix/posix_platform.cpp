/*
 * Assembles the POSIX objects behind the host interfaces, one set for the scripts' command line
 * and one with terminal and printer. Both makers first fill closed descriptors 0 to 2, so no later
 * open lands on one.
 */
#include "host/platform.h"
#include "host/posix/posix_batch_process.h"
#include "host/posix/posix_files.h"
#include "host/posix/posix_printer.h"
#include "host/posix/posix_standard_streams.h"
#include "host/posix/posix_terminal.h"

namespace kromatik {

const char kLicenceFile[] = "/usr/share/doc/kromatik/copyright";
const char kHelpSwitches[] = "'/?', '?', HELP, '-?', -HELP and /HELP";

// The shell has expanded every pattern already.
ProgramArguments programArguments(int argc, char** argv) {
  // Skips argv[0], so argc must be at least 1; argc 3 gives two arguments and two false flags.
  ProgramArguments given{std::vector<std::string>(argv + 1, argv + argc), {}};
  given.patterns.assign(given.arguments.size(), false);
  return given;
}

BatchHost makeBatchHost() {
  // Bit 1 is descriptor 1: with only 0 and 2 closed the mask is 5, and 5 & 2 is 0.
  const bool outputClosed = (openClosedStandardStreams() & 2) != 0;
  return {std::make_unique<PosixFileSystem>(), std::make_unique<PosixBatchProcess>(outputClosed)};
}

Host makeHost() {
  openClosedStandardStreams();  // before anything else opens a descriptor
  Host host;
  host.terminal = std::make_unique<PosixTerminal>();
  host.printer = std::make_unique<PosixPrinter>();
  host.files = std::make_unique<PosixFileSystem>();
  return host;
}

}  // namespace kromatik
