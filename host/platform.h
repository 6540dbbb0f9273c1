// The host of the platform the program is built for: the one place that
// knows which platform that is (the build compiles one definition).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/batch_process.h"
#include "host/host_files.h"
#include "host/host_terminal.h"
#include "host/printer.h"

namespace kromatik {

struct Host {
  std::unique_ptr<HostTerminal> terminal;
  std::unique_ptr<Printer> printer;
  std::unique_ptr<HostFileSystem> files;
};

// Readies the process and makes its host; the terminal is taken over.
Host makeHost();

struct BatchHost {
  std::unique_ptr<HostFileSystem> files;
  std::unique_ptr<BatchProcess> process;
};

// Readies the process for the scripts' command line, which uses no
// terminal: its file system, its streams and its signals.
BatchHost makeBatchHost();

// The program's arguments as text (UTF-8), and for each whether it is a
// pattern the program expands itself where the scripts take file names:
// on Windows, an unquoted argument with '*' or '?', as cmd passes it on;
// never on POSIX, where the shell has expanded it.
struct ProgramArguments {
  std::vector<std::string> arguments;
  std::vector<bool> patterns;
};
ProgramArguments programArguments(int argc, char** argv);

// The file the licence is in, where the program's install put it.
std::string licenceFile();
// The help switches as the platform's shell takes them typed (quoted where
// the shell would expand them, bare where it keeps quotes).
extern const char kHelpSwitches[];

}  // namespace kromatik
