#include "host/posix/posix_batch_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/errno_words.h"
#include "host/posix/colour_depth.h"
#include "host/posix/locale_charset.h"
#include "host/posix/posix_signals.h"

namespace kromatik {

namespace {

// Whether a read or write of what st describes may wait for another
// program: a pipe, a socket, a terminal. A file or /dev/null never keeps it.
bool mayWait(int fd, const struct stat& st) {
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
}

bool mayWait(int fd) {
  struct stat st {};
  return fstat(fd, &st) != 0 || mayWait(fd, st);
}

// Waits until fd is ready for events; false when a stop signal came first
// (its handler writes to the self-pipe, so one that comes just before the
// poll ends it too).
bool readyUnlessStopped(int fd, short events) {
  pollfd fds[2] = {{fd, events, 0}, {signalWakeFd(), POLLIN, 0}};
  for (;;) {
    if (stopSignalCame()) return false;
    const int n = poll(fds, fds[1].fd < 0 ? 1 : 2, -1);
    if (stopSignalCame()) return false;  // also where the reader read on meanwhile: the stop came first
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents != 0) return true;  // the read or write says what went wrong
    drainSignalWake();
  }
}

// Writes it all; the errno of the write that failed, else 0, and EINTR
// when a stop signal came while it waited for a reader. A descriptor that
// does not block (see outputFor) waits in poll, which the signal ends.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EAGAIN) {
      if (!readyUnlessStopped(fd, POLLOUT)) return EINTR;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (stopSignalCame()) return EINTR;  // it waited on a descriptor that blocks
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // A write cut short by a signal, on a descriptor that blocks, would
    // wait again: a stop ends it here.
    if (!bytes.empty() && stopSignalCame()) return EINTR;
  }
  return 0;
}

// Where to write fd's bytes: for a pipe or a terminal, a description of
// its own that does not block (the shell's stays as it was), so that a
// reader that has stopped reading holds the batch only until a stop
// signal; else fd itself: a file is never reopened, for a description of
// its own would not append where the shell's does.
int outputFor(int fd, const struct stat& st) {
  if (!mayWait(fd, st)) return fd;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  return own >= 0 ? own : fd;  // a socket cannot be opened so
}

}  // namespace

PosixBatchProcess::PosixBatchProcess(bool outputClosed) {
  installBatchSignals();
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  struct stat st {};
  if (outputClosed) closedWhy_ = "closed";
  else if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) closedWhy_ = "open for reading only";
  else if (fstat(STDOUT_FILENO, &st) != 0) closedWhy_ = "cannot be looked at (" + errnoWords(errno) + ")";
  out_ = closedWhy_.empty() ? outputFor(STDOUT_FILENO, st) : STDOUT_FILENO;
  // Only a file keeps what is written through a power cut; a new one (or
  // one the shell has just emptied) needs its folder's entry kept too.
  durable_ = closedWhy_.empty() && S_ISREG(st.st_mode);
  folderToSync_ = durable_ && st.st_size == 0;
  struct stat errSt {};
  err_ = fstat(STDERR_FILENO, &errSt) == 0 ? outputFor(STDERR_FILENO, errSt) : STDERR_FILENO;
}

namespace {

// The folder that holds the file open as fd, opened; -1 where it cannot be
// named (no /proc, or the file was deleted).
int folderOf(int fd) {
  char path[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return -1;
  std::string file(path, static_cast<std::size_t>(n));
  if (file.ends_with(" (deleted)")) return -1;
  file.erase(std::max<std::size_t>(file.rfind('/'), 1));
  return ::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool PosixBatchProcess::syncOut(std::string& why) {
  if (!durable_) return true;  // a pipe, a terminal, a device: nothing to make durable
  int error = 0;
  while (fdatasync(out_) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != EROFS) error = errno;  // EINVAL: a file that cannot be synced at all
    break;
  }
  if (error == 0 && folderToSync_) {
    folderToSync_ = false;
    const int folder = folderOf(out_);
    if (folder >= 0) {
      if (fsync(folder) != 0 && errno != EINVAL && errno != EROFS) error = errno;
      ::close(folder);
    }
  }
  if (error != 0) why = errnoWords(error);
  return error == 0;
}

bool PosixBatchProcess::outputOpen(std::string& why) {
  if (closedWhy_.empty()) return true;
  why = closedWhy_;
  return false;
}

ColourDepth PosixBatchProcess::outputColours(bool forced) {
  const char* term = std::getenv("TERM");
  if (forced) return fullColourDeclared() ? ColourDepth::kTrue : ColourDepth::k256;
  if (!closedWhy_.empty() || isatty(STDOUT_FILENO) != 1 || !term || std::strcmp(term, "dumb") == 0) return ColourDepth::kNone;
  return terminalColours(term);
}

bool PosixBatchProcess::writeOut(std::string_view bytes, std::string& why) {
  if (!outputOpen(why)) return false;
  const int error = writeAll(out_, bytes);
  if (error != 0) why = errnoWords(error);
  return error == 0;
}

void PosixBatchProcess::writeErr(std::string_view bytes) { writeAll(err_, bytes); }

namespace {

// A pipe or a terminal is waited for in poll, which a stop signal ends.
class PosixInputStream final : public InputStream {
 public:
  explicit PosixInputStream(int fd) : fd_(fd), waitable_(mayWait(fd)) {}
  ~PosixInputStream() override {
    if (fd_ != STDIN_FILENO) close(fd_);
  }
  long read(char* into, std::size_t room, std::string& why) override {
    for (;;) {
      if (waitable_ && !readyUnlessStopped(fd_, POLLIN)) {
        why = errnoWords(EINTR);  // a stop signal: the batch ends without the rest
        return -1;
      }
      const ssize_t n = ::read(fd_, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = errnoWords(errno);
      return n;
    }
  }

 private:
  int fd_;
  bool waitable_;
};

}  // namespace

std::unique_ptr<InputStream> PosixBatchProcess::openInput(std::string_view path, std::string& why) {
  const int fd = path == "-" ? STDIN_FILENO : ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = errnoWords(errno);
    return nullptr;
  }
  return std::make_unique<PosixInputStream>(fd);
}

bool PosixBatchProcess::textIsUtf8() { return localeIsUtf8(); }

bool PosixBatchProcess::stopAsked() { return stopSignalCame(); }

void PosixBatchProcess::endAsAsked() { endAsSignalled(); }

}  // namespace kromatik
