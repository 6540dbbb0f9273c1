/*
 * Pins down the POSIX error table row by row: an errno value and the action it came from go in,
 * and one failure code must come out. The rows are independent of each other and need no real file
 * or device.
 */
#include "host/posix/errno_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kromatik {

// The action is part of the key, since one errno can mean different things: ENOSPC is kDiskFull on
// a write, kTooManyFiles on a create and kOutOfPaper at the printer. EAGAIN likewise is
// kPermissionDenied on a write but kDeviceTimeout at the printer.
TEST(ErrnoCodes, ErrorNumbersBecomeFailureCodes) {
  const struct {
    int error;
    HostAction action;
    std::uint16_t code;
  } cases[] = {
      {EACCES, HostAction::kOpen, kPathFileAccess},     {EPERM, HostAction::kOpen, kPathFileAccess},
      {EBUSY, HostAction::kOpen, kPermissionDenied},    {ETXTBSY, HostAction::kOpen, kPermissionDenied},
      {EROFS, HostAction::kOpen, kPermissionDenied},    {EMFILE, HostAction::kOpen, kPathFileAccess},
      {ENXIO, HostAction::kOpen, kDeviceUnavailable},   {EIO, HostAction::kWrite, kDeviceIoError},
      {ENOSPC, HostAction::kWrite, kDiskFull},          {ENOSPC, HostAction::kCreate, kTooManyFiles},
      {EACCES, HostAction::kCreate, kPathFileAccess},   {EIO, HostAction::kClose, kDeviceIoError},
      {EBADF, HostAction::kClose, kPathFileAccess},     {ENOMEDIUM, HostAction::kOpen, kDiskNotReady},
      {EMEDIUMTYPE, HostAction::kOpen, kDiskMediaError}, {ENOSPC, HostAction::kPrinter, kOutOfPaper},
      {EAGAIN, HostAction::kPrinter, kDeviceTimeout},   {ENXIO, HostAction::kPrinter, kDeviceTimeout},
      {EIO, HostAction::kPrinter, kDeviceFault},        {EBADF, HostAction::kPrinter, kDeviceIoError},
      {EIO, HostAction::kMeasure, kDeviceIoError},
      // Everything a positioned write can report: over quota or past the
      // file-size limit is a full disk to the user, a lock a sharing conflict.
      {EDQUOT, HostAction::kWrite, kDiskFull},          {EFBIG, HostAction::kWrite, kDiskFull},
      {EAGAIN, HostAction::kWrite, kPermissionDenied},  {EBADF, HostAction::kWrite, kPathFileAccess},
      {EINVAL, HostAction::kWrite, kPathFileAccess},    {EPERM, HostAction::kWrite, kPathFileAccess},
      {EPIPE, HostAction::kWrite, kPathFileAccess},     {ESPIPE, HostAction::kWrite, kPathFileAccess},
      {EOVERFLOW, HostAction::kWrite, kPathFileAccess}, {EFAULT, HostAction::kWrite, kPathFileAccess},
      {ENXIO, HostAction::kWrite, kDeviceUnavailable},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The message adds the
  // errno value, which can stand in several rows with different actions.
  for (const auto& c : cases) EXPECT_EQ(failureCodeFor(c.error, c.action), c.code) << c.error;
}

}  // namespace kromatik
