#include "host/posix/posix_batch_process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/posix/posix_signals.h"

namespace kromatik {

namespace {

// Writes it all; the errno of the write that failed, else 0.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

PosixBatchProcess::PosixBatchProcess() { installBatchSignals(); }

bool PosixBatchProcess::writeOut(std::string_view bytes, std::string& why) {
  const int error = writeAll(STDOUT_FILENO, bytes);
  if (error != 0) why = std::strerror(error);
  return error == 0;
}

void PosixBatchProcess::writeErr(std::string_view bytes) { writeAll(STDERR_FILENO, bytes); }

bool PosixBatchProcess::stopAsked() { return stopSignalCame(); }

void PosixBatchProcess::endAsAsked() { endAsSignalled(); }

}  // namespace kromatik
