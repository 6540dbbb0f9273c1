#include "host/platform.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "host/posix/posix_batch_process.h"
#include "host/posix/posix_files.h"
#include "host/posix/posix_printer.h"
#include "host/posix/posix_standard_streams.h"
#include "host/posix/posix_terminal.h"

namespace kromatik {

// Beside the bin folder the program runs from, as an install under any
// prefix puts it (/usr/local/share/doc/kromatik/copyright); else where the
// package puts it.
std::string licenceFile() {
  constexpr const char* kPackaged = "/usr/share/doc/kromatik/copyright";
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return kPackaged;
  std::string bin(exe, static_cast<std::size_t>(n));
  bin.erase(std::min(bin.size(), bin.rfind('/')));
  const std::size_t up = bin.rfind('/');
  if (up == std::string::npos || bin.compare(up + 1, std::string::npos, "bin") != 0) return kPackaged;
  const std::string installed = bin.substr(0, up) + "/share/doc/kromatik/copyright";
  return access(installed.c_str(), R_OK) == 0 ? installed : kPackaged;
}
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
