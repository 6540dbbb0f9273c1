#include "host/platform.h"
#include "host/windows/windows_batch_process.h"
#include "host/windows/windows_files.h"
#include "host/windows/windows_printer.h"
#include "host/windows/windows_terminal.h"

namespace kromatik {

const char kLicenceFile[] = "LICENSE.TXT";

BatchHost makeBatchHost() { return {std::make_unique<WindowsFileSystem>(), std::make_unique<WindowsBatchProcess>()}; }

Host makeHost() {
  Host host;
  host.terminal = std::make_unique<WindowsTerminal>();
  host.printer = std::make_unique<WindowsPrinter>();
  host.files = std::make_unique<WindowsFileSystem>();
  return host;
}

}  // namespace kromatik
