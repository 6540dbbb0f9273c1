// The host of the platform the program is built for: the one place that
// knows which platform that is (the build compiles one definition).
#pragma once

#include <memory>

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

// The file that the platform's package carries the licence in.
extern const char kLicenceFile[];

}  // namespace kromatik
