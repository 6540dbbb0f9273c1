#include "host/posix/posix_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/posix/errno_codes.h"

namespace kromatik {

PosixPrinter::PosixPrinter() {
  if (const char* setting = std::getenv("KROMATIK_PRINTER")) path_ = setting;
}

PosixPrinter::~PosixPrinter() {
  if (fd_ >= 0) close(fd_);
}

// Opens the device at the first echo; false when there is no setting.
bool PosixPrinter::open() {
  if (path_.empty()) return false;
  if (fd_ < 0) {
    // Non-blocking: a printer that is not there times out instead of hanging.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0) raiseHostError(errno, HostAction::kPrinter, Operation::kConsoleOutput);
    terminal_ = isatty(fd_) == 1;
  }
  return true;
}

bool PosixPrinter::isTerminal() { return open() && terminal_; }

void PosixPrinter::send(std::string_view bytes) {
  if (!open()) return;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) raiseHostError(n < 0 ? errno : EIO, HostAction::kPrinter, Operation::kConsoleOutput);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace kromatik
