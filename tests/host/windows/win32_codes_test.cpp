/*
 * Checks, row by row, which failure code failureCodeForWin32 gives for a Windows error met during
 * a given host action.
 */
#include "host/windows/win32_codes.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kromatik {

TEST(Win32Codes, ErrorCodesBecomeFailureCodes) {
  const struct {
    DWORD error;
    // Part of the input, since one error can mean different failures: ERROR_DISK_FULL gives
    // kDiskFull for kWrite but kPathFileAccess for kCreate.
    HostAction action;
    std::uint16_t code;
  } cases[] = {
      {ERROR_ACCESS_DENIED, HostAction::kOpen, kPathFileAccess},
      {ERROR_SHARING_VIOLATION, HostAction::kOpen, kPermissionDenied},
      {ERROR_LOCK_VIOLATION, HostAction::kWrite, kPermissionDenied},
      {ERROR_WRITE_PROTECT, HostAction::kWrite, kPermissionDenied},
      {ERROR_TOO_MANY_OPEN_FILES, HostAction::kOpen, kPathFileAccess},
      {ERROR_NOT_READY, HostAction::kOpen, kDiskNotReady},
      {ERROR_CRC, HostAction::kWrite, kDiskMediaError},
      {ERROR_INVALID_DRIVE, HostAction::kOpen, kDeviceUnavailable},
      {ERROR_DISK_FULL, HostAction::kWrite, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, HostAction::kWrite, kDiskFull},
      {ERROR_DISK_FULL, HostAction::kCreate, kPathFileAccess},
      {ERROR_CANNOT_MAKE, HostAction::kCreate, kTooManyFiles},
      {ERROR_OUT_OF_PAPER, HostAction::kPrinter, kOutOfPaper},
      {ERROR_SEM_TIMEOUT, HostAction::kPrinter, kDeviceTimeout},
      {ERROR_WRITE_FAULT, HostAction::kPrinter, kDeviceFault},
      {ERROR_INVALID_HANDLE, HostAction::kPrinter, kDeviceIoError},
      {ERROR_GEN_FAILURE, HostAction::kClose, kDeviceIoError},
      {ERROR_NEGATIVE_SEEK, HostAction::kMeasure, kBadRecordNumber},
  };
  // The message is the error's decimal number; for ERROR_DISK_FULL, 112, that fits two rows, and
  // the expected code tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(failureCodeForWin32(c.error, c.action), c.code) << c.error;
}

}  // namespace kromatik
