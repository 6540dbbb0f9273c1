/*
 * Runs pairs of a Win32 error and the action that met it through failureCodeForWin32 and compares
 * each result with the expected failure code.
 */
#include "host/windows/win32_codes.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kromatik {

TEST(Win32Codes, ErrorCodesBecomeFailureCodes) {
  const struct {
    DWORD error;
    // Part of the key, not just context: ERROR_DISK_FULL gives kDiskFull under kWrite but
    // kPathFileAccess under kCreate.
    Win32Action action;
    std::uint16_t code;
  } cases[] = {
      {ERROR_ACCESS_DENIED, Win32Action::kOpen, kPathFileAccess},
      {ERROR_SHARING_VIOLATION, Win32Action::kOpen, kPermissionDenied},
      {ERROR_LOCK_VIOLATION, Win32Action::kWrite, kPermissionDenied},
      {ERROR_WRITE_PROTECT, Win32Action::kWrite, kPermissionDenied},
      {ERROR_TOO_MANY_OPEN_FILES, Win32Action::kOpen, kPathFileAccess},
      {ERROR_NOT_READY, Win32Action::kOpen, kDiskNotReady},
      {ERROR_CRC, Win32Action::kWrite, kDiskMediaError},
      {ERROR_INVALID_DRIVE, Win32Action::kOpen, kDeviceUnavailable},
      {ERROR_DISK_FULL, Win32Action::kWrite, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, Win32Action::kWrite, kDiskFull},
      {ERROR_DISK_FULL, Win32Action::kCreate, kPathFileAccess},
      {ERROR_CANNOT_MAKE, Win32Action::kCreate, kTooManyFiles},
      {ERROR_OUT_OF_PAPER, Win32Action::kPrinter, kOutOfPaper},
      {ERROR_SEM_TIMEOUT, Win32Action::kPrinter, kDeviceTimeout},
      {ERROR_WRITE_FAULT, Win32Action::kPrinter, kDeviceFault},
      {ERROR_INVALID_HANDLE, Win32Action::kPrinter, kDeviceIoError},
      {ERROR_GEN_FAILURE, Win32Action::kClose, kDeviceIoError},
      {ERROR_NEGATIVE_SEEK, Win32Action::kMeasure, kBadRecordNumber},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every failing row. The streamed
  // error number names the row, except that ERROR_DISK_FULL prints 112 for both of its rows.
  for (const auto& c : cases) EXPECT_EQ(failureCodeForWin32(c.error, c.action), c.code) << c.error;
}

}  // namespace kromatik
