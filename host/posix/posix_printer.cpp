#include "host/posix/posix_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/posix/errno_codes.h"

namespace kromatik {

PosixPrinter::PosixPrinter() {
  if (const char* setting = std::getenv("KROMATIK_PRINTER")) path_ = setting;
}

PosixPrinter::~PosixPrinter() {
  if (fd_ >= 0) close(fd_);
}

namespace {

// Whether a symbolic link at path may be followed, as the kernel's
// protected_symlinks rule has it, whether or not the kernel applies it
// here: in a sticky folder that anyone may write (/tmp), only a link of
// this user's own or of the folder's owner. So another user's link
// planted first never makes the echo append to a file of theirs.
bool mayFollow(const std::string& path, const struct stat& link) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat holder {};
  if (stat(folder.c_str(), &holder) != 0) return false;
  const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == holder.st_uid;
}

}  // namespace

// Opens the device at the first echo; false when there is no setting.
bool PosixPrinter::open() {
  if (path_.empty()) return false;
  if (fd_ < 0) {
    // Non-blocking: a printer that is not there times out instead of hanging.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    struct stat link {};
    if (lstat(path_.c_str(), &link) != 0) {
      flags |= O_EXCL;  // made here: a link put there meanwhile is not followed
    } else if (!S_ISLNK(link.st_mode)) {
      flags |= O_NOFOLLOW;  // nor one put in its place meanwhile
    } else if (!mayFollow(path_, link)) {
      raiseHostError(EACCES, HostAction::kPrinter, Operation::kConsoleOutput);
    }
    fd_ = ::open(path_.c_str(), flags, 0666);
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path_.c_str(), (flags & ~O_EXCL) | O_NOFOLLOW, 0666);  // made by another meanwhile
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
