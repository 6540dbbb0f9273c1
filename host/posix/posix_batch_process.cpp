#include "host/posix/posix_batch_process.h"

#include <fcntl.h>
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

std::optional<std::string> PosixBatchProcess::readAll(std::string_view path, std::string& why) {
  const bool input = path == "-";
  const int fd = input ? STDIN_FILENO : ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  int error = 0;
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  if (!input) close(fd);
  if (error != 0) {
    why = std::strerror(error);
    return std::nullopt;
  }
  return bytes;
}

bool PosixBatchProcess::stopAsked() { return stopSignalCame(); }

void PosixBatchProcess::endAsAsked() { endAsSignalled(); }

}  // namespace kromatik
