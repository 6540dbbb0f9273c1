#include "host/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/path_parts.h"
#include "host/posix/errno_codes.h"

namespace kromatik {

namespace {

class PosixFile final : public HostFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // The length as measured once the file was locked, good until this
  // program writes it.
  void measured(std::int64_t length) { knownLength_ = length; }

  std::int64_t length() override {
    if (knownLength_ >= 0) return knownLength_;
    struct stat st {};
    if (fstat(fd_, &st) != 0) raiseHostError(errno, HostAction::kMeasure, Operation::kFileLength);
    return st.st_size;
  }

  std::size_t writeAt(std::int64_t offset, const std::string& bytes) override {
    knownLength_ = -1;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raiseHostError(errno, HostAction::kWrite, Operation::kPutByte);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  std::string readAt(std::int64_t offset, std::size_t count) override {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = pread(fd_, bytes.data() + done, count - done, offset + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) raiseHostError(errno, HostAction::kMeasure, Operation::kFileLength);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }

  std::optional<FileIdentity> identity() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  void close() override {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) raiseHostError(errno, HostAction::kClose, Operation::kCloseAll);
  }

 private:
  int fd_;
  std::int64_t knownLength_ = -1;
};

std::optional<std::string> canonical(const char* path) {
  char resolved[PATH_MAX];
  if (!path || !realpath(path, resolved)) return std::nullopt;
  struct stat st {};
  if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(resolved);
}

}  // namespace

std::optional<std::string> PosixFileSystem::driveRoot(char drive) {
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  char setting[] = "KROMATIK_DRIVE_?";
  setting[sizeof setting - 2] = drive;
  if (const char* mapped = std::getenv(setting)) return canonical(mapped);
  if (drive == 'C') return std::string("/");
  return std::nullopt;
}

std::vector<std::string> PosixFileSystem::currentDirectory(char drive) {
  const std::optional<std::string> root = driveRoot(drive);
  if (!root) return {};
  char cwd[PATH_MAX];
  // A working directory deleted meanwhile or too deep to name is no folder
  // at all, never the drive's root.
  if (!getcwd(cwd, sizeof cwd) || cwd[0] != '/') throw ServiceFailure(kPathNotFound);
  std::string here = cwd;
  if (*root == "/")
    here.erase(0, 1);
  else if (here == *root)
    here.clear();
  else if (here.compare(0, root->size() + 1, *root + "/") == 0)
    here.erase(0, root->size() + 1);
  else
    here.clear();
  return folderNames(here, '/');
}

std::string PosixFileSystem::child(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool PosixFileSystem::forEachName(const std::string& directory,
                                  const std::function<void(const FolderEntry& entry)>& visit) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    visit(FolderEntry{name, name.front() == '.', {}, d->d_type == DT_REG});
  }
  closedir(dir);
  return true;
}

bool PosixFileSystem::mayHoldEntry(const std::string& directory, const std::string& name) {
  struct stat st {};
  // Asked of each case spelling of a name, up to 63 times: the path is put
  // together in place, not allocated each time, where it is not long.
  char path[256];
  const std::size_t slash = !directory.empty() && directory.back() == '/' ? 0 : 1;
  if (directory.size() + slash + name.size() >= sizeof path)
    return lstat(child(directory, name).c_str(), &st) == 0 || errno != ENOENT;
  char* end = std::copy(directory.begin(), directory.end(), path);
  if (slash) *end++ = '/';
  *std::copy(name.begin(), name.end(), end) = '\0';
  return lstat(path, &st) == 0 || errno != ENOENT;
}

std::uint64_t PosixFileSystem::entriesAbout(const std::string& directory) {
  // A folder's size grows with its entries on every common file system
  // (ext4 and XFS by their records, btrfs and tmpfs by their names): some
  // thirty bytes an entry.
  constexpr std::uint64_t kBytesAnEntry = 32;
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(st.st_size) / kBytesAnEntry;
}

std::optional<HostEntry> PosixFileSystem::look(const std::string& directory, const std::string& name) {
  std::optional<HostEntry> entry = lookAt(child(directory, name));
  if (entry) entry->name = name;
  return entry;
}

namespace {

// A link counts as what it points to; a dangling or looping one, and
// anything but a file or a directory, is not there at all.
std::optional<HostEntry> entryOf(int directoryFd, const char* path, std::string name) {
  struct stat st {};
  if (fstatat(directoryFd, path, &st, 0) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
  HostEntry entry;
  entry.name = std::move(name);
  entry.directory = S_ISDIR(st.st_mode);
  entry.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return entry;
}

// Each name looked at from the folder held open: one step of the path to
// take, not all of them again.
class PosixFolderLook final : public FolderLook {
 public:
  PosixFolderLook(PosixFileSystem& host, std::string directory, int fd)
      : host_(host), directory_(std::move(directory)), fd_(fd) {}
  ~PosixFolderLook() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::optional<HostEntry> look(const std::string& name) override {
    return fd_ < 0 ? host_.look(directory_, name) : entryOf(fd_, name.c_str(), name);
  }
  bool mayHold(const std::string& name) override {
    if (fd_ < 0) return host_.mayHoldEntry(directory_, name);
    struct stat st {};
    return fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  }

 private:
  PosixFileSystem& host_;
  std::string directory_;
  int fd_;  // -1 where the folder could not be held: each by its path
};

}  // namespace

std::unique_ptr<FolderLook> PosixFileSystem::lookIn(const std::string& directory) {
  return std::make_unique<PosixFolderLook>(*this, directory, ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<HostEntry> PosixFileSystem::lookAt(const std::string& path) { return entryOf(AT_FDCWD, path.c_str(), path); }

namespace {

// Reopens the very file a path descriptor holds, so that nothing renamed
// into its place meanwhile is opened instead: through /proc, or where there
// is none by the name again, non-blocking (byName says which).
int reopen(int pathFd, const std::string& path, int access, bool& byName) {
  const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
  int fd = ::open(self.c_str(), access | O_NOCTTY | O_CLOEXEC);
  byName = fd < 0 && errno == ENOENT;
  if (byName) fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) raiseHostError(errno, HostAction::kOpen, Operation::kOpenBinary);
  return fd;
}

// Holds the file against other writers for as long as it is open: a lock of
// each kind, since a program may use either; a reader shares both with other
// readers. A file another program has locked against us is refused. On NFS
// flock is itself a record lock of this process, which the record lock then
// meets: that one is ours, not a refusal.
void lock(int fd, bool exclusive) {
  const auto refused = [](int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EACCES; };
  const auto locked = [] { return ServiceFailure(kPermissionDenied, Operation::kOpenBinary, Refusal::kLocked); };
  if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && refused(errno)) throw locked();
  struct flock whole {};
  whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &whole) == 0 || !refused(errno)) return;
  struct flock holder {};
  holder.l_type = whole.l_type;
  holder.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid == getpid()) return;
  throw locked();
}

std::unique_ptr<HostFile> openChecked(const std::string& path, OpenOutcome& outcome, FileAccess access) {
  const bool writing = access == FileAccess::kReadWrite;
  outcome = OpenOutcome::kOpened;
  // First a descriptor that only names the file: whether it is a regular
  // file and writable is decided on it, not on an earlier look at the name.
  const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) {
    // A looping link is no file at all, as a look says.
    if (errno == ENOENT || errno == ELOOP) {
      outcome = OpenOutcome::kNoFile;
      return nullptr;
    }
    if (errno == ENOTDIR) {
      outcome = OpenOutcome::kNoDirectory;
      return nullptr;
    }
    raiseHostError(errno, HostAction::kOpen, Operation::kOpenBinary);
  }
  const PosixFile named(pathFd);  // closes the path descriptor on every way out
  struct stat st {};
  if (fstat(pathFd, &st) != 0) raiseHostError(errno, HostAction::kOpen, Operation::kOpenBinary);
  // A directory, a device or a FIFO is never opened; read-only means no
  // write permission bit, whoever runs the program.
  if (!S_ISREG(st.st_mode))
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary,
                         S_ISDIR(st.st_mode) ? Refusal::kFolder : Refusal::kNotRegularFile);
  if (writing && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary, Refusal::kReadOnlyFile);
  bool byName = false;
  const int fd = reopen(pathFd, path, writing ? O_RDWR : O_RDONLY, byName);
  auto file = std::make_unique<PosixFile>(fd);  // closed, and so unlocked, on every way out
  lock(fd, writing);
  // What was reached is kept only when it is the file that was checked: a
  // /proc that is not the kernel's may lead anywhere. Measured here, under
  // the lock.
  struct stat reached {};
  if (fstat(fd, &reached) != 0 || reached.st_dev != st.st_dev || reached.st_ino != st.st_ino)
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary, Refusal::kReplaced);
  if (byName) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file->measured(reached.st_size);
  return file;
}

}  // namespace

std::unique_ptr<HostFile> PosixFileSystem::open(const std::string& path, OpenOutcome& outcome) {
  return openChecked(path, outcome, FileAccess::kReadWrite);
}

std::unique_ptr<HostFile> PosixFileSystem::openToRead(const std::string& path, OpenOutcome& outcome) {
  return openChecked(path, outcome, FileAccess::kRead);
}

void PosixFileSystem::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) raiseHostError(errno, HostAction::kCreate, Operation::kOpenBinary);
  ::close(fd);
}

std::optional<FileIdentity> PosixFileSystem::identityAt(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint64_t PosixFileSystem::freeBytes(const std::string& directory) {
  struct statvfs vfs {};
  if (statvfs(directory.c_str(), &vfs) != 0) return 0;
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

}  // namespace kromatik
