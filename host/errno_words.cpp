/*
 * Maps an errno to a short phrase through one switch, grouping errors that read the same to the
 * user.
 */
#include "host/errno_words.h"

#include <cerrno>

namespace kromatik {

std::string errnoWords(int error) {
  switch (error) {
    case ENOENT: case ELOOP: return "no such file";  // a looping link, as for a driver file
    case ENOTDIR: return "no such folder";
    case EACCES: case EPERM: return "permission denied";
    case EISDIR: return "a folder, not a file";
    case EROFS: return "read-only file system";
    case ENAMETOOLONG: return "name too long";
    // A spent quota reads as a full disk; the guard is there because not every C runtime defines
    // EDQUOT.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "disk full";
    case EFBIG: return "past the file-size limit";
    case EPIPE: return "closed by its reader";
    case EBADF: return "closed";
    case EIO: return "input/output error";
    case EMFILE: case ENFILE: return "too many open files";
    case EINVAL: return "invalid argument";
    case ENXIO: case ENODEV: return "no such device";
    case EINTR: return "stopped by a signal";
    // Keeps the number, so an unlisted error can still be told apart.
    default: return "failed (system error " + std::to_string(error) + ")";
  }
}

}  // namespace kromatik
