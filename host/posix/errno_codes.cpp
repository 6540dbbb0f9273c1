/*
 * Turns an errno into what a ServiceFailure carries: a code that depends on the action under way,
 * and a refusal reason that depends on the errno alone. raiseHostError joins the two and throws.
 */
#include "host/posix/errno_codes.h"

#include <cerrno>

namespace kromatik {

// The first switch wins over the action: EROFS while creating is kPermissionDenied, not
// kPathFileAccess. What it leaves is judged by action, so ENOSPC is kOutOfPaper for a printer,
// kTooManyFiles for a create and kDiskFull for a write.
std::uint16_t failureCodeFor(int error, HostAction action) {
  // Device conditions first: they mean the same for every operation.
  switch (error) {
    case EROFS: return kPermissionDenied;  // write-protected
    case ENXIO: case ENODEV: return action == HostAction::kPrinter ? kDeviceTimeout : kDeviceUnavailable;
    case ENOMEDIUM: return kDiskNotReady;
    case EMEDIUMTYPE: return kDiskMediaError;
    case ETIMEDOUT: return kDeviceTimeout;
    case EIO: return action == HostAction::kPrinter ? kDeviceFault : kDeviceIoError;
    default: break;
  }
  switch (action) {
    case HostAction::kPrinter:
      switch (error) {
        case ENOSPC: return kOutOfPaper;
        case EAGAIN: return kDeviceTimeout;
        case EPIPE: return kDeviceFault;
        default: return kDeviceIoError;
      }
    case HostAction::kCreate:
      return error == ENOSPC || error == EDQUOT || error == EMLINK ? kTooManyFiles : kPathFileAccess;
    case HostAction::kMeasure:
      return kBadRecordNumber;
    case HostAction::kWrite:
      if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kDiskFull;  // EFBIG: past the file-size limit
      // A write that failed for another reason than space is judged as an open or close is.
      [[fallthrough]];
    case HostAction::kOpen:
    case HostAction::kClose:
      if (error == EBUSY || error == ETXTBSY || error == EAGAIN) return kPermissionDenied;  // sharing or lock
      return kPathFileAccess;
  }
  return kDeviceIoError;
}

// Keeps apart what the codes merge: on an open, EACCES and EISDIR both become kPathFileAccess, but
// differ here.
Refusal refusalFor(int error) {
  switch (error) {
    case EACCES: case EPERM: return Refusal::kNoPermission;
    case EROFS: return Refusal::kReadOnlyFileSystem;
    case EBUSY: case ETXTBSY: case EAGAIN: return Refusal::kLocked;
    case EISDIR: return Refusal::kFolder;
    case ENAMETOOLONG: return Refusal::kNameTooLong;
    case EMFILE: case ENFILE: return Refusal::kTooManyOpen;
    default: return Refusal::kUnsaid;
  }
}

void raiseHostError(int error, HostAction action, Operation where) {
  throw ServiceFailure(failureCodeFor(error, action), where, refusalFor(error));
}

}  // namespace kromatik
