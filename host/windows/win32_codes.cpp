/*
 * Turns a Win32 error into a failure code and a refusal, and throws both with the operation that
 * met it. The failure code is settled by the error alone where that is enough, and otherwise by
 * the error together with the attempted action. The refusal looks at the error alone.
 */
#include "host/windows/win32_codes.h"

#include <windows.h>

namespace kromatik {

std::uint16_t failureCodeForWin32(unsigned long error, HostAction action) {
  // Device conditions first: they mean the same for every operation.
  switch (error) {
    case ERROR_WRITE_PROTECT: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return kPermissionDenied;
    case ERROR_BAD_UNIT: case ERROR_INVALID_DRIVE: case ERROR_DEV_NOT_EXIST: return kDeviceUnavailable;
    case ERROR_NOT_READY: case ERROR_NO_MEDIA_IN_DRIVE: return kDiskNotReady;
    case ERROR_CRC: case ERROR_SECTOR_NOT_FOUND: case ERROR_WRONG_DISK: case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return kDiskMediaError;
    case ERROR_WRITE_FAULT: return kDeviceFault;
    case ERROR_OUT_OF_PAPER: return kOutOfPaper;
    case ERROR_SEM_TIMEOUT: return kDeviceTimeout;
    default: break;
  }
  // For these general faults only the printer differs: ERROR_GEN_FAILURE gives kDeviceFault there
  // and kDeviceIoError for a file action.
  switch (error) {
    case ERROR_GEN_FAILURE: case ERROR_READ_FAULT: case ERROR_SEEK: case ERROR_IO_DEVICE: case ERROR_BAD_COMMAND:
      return action == HostAction::kPrinter ? kDeviceFault : kDeviceIoError;
    default: break;
  }
  // What is left is judged by the action: ERROR_ACCESS_DENIED gives kPathFileAccess on kOpen but
  // kBadRecordNumber on kMeasure, and ERROR_DISK_FULL gives kDiskFull only on kWrite.
  switch (action) {
    case HostAction::kPrinter: return kDeviceIoError;
    case HostAction::kCreate: return error == ERROR_CANNOT_MAKE ? kTooManyFiles : kPathFileAccess;
    case HostAction::kMeasure: return kBadRecordNumber;
    case HostAction::kWrite:
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == kErrorDiskQuotaExceeded)
        return kDiskFull;
      return kPathFileAccess;
    case HostAction::kOpen: case HostAction::kClose: return kPathFileAccess;
  }
  // Reached only if action holds a value outside the cases above.
  return kDeviceIoError;
}

namespace {

// Access denied says nothing more: a folder, the read-only attribute and
// the file's own access rights all give it.
Refusal refusalForWin32(unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return Refusal::kLocked;
    case ERROR_WRITE_PROTECT: return Refusal::kReadOnlyFileSystem;
    case ERROR_FILENAME_EXCED_RANGE: return Refusal::kNameTooLong;
    case ERROR_TOO_MANY_OPEN_FILES: return Refusal::kTooManyOpen;
    default: return Refusal::kUnsaid;
  }
}

}  // namespace

void raiseWin32Error(unsigned long error, HostAction action, Operation where) {
  throw ServiceFailure(failureCodeForWin32(error, action), where, refusalForWin32(error));
}

}  // namespace kromatik
