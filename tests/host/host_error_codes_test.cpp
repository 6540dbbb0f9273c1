// One table of conditions for both hosts' error tables: the same condition
// gives the same code, whichever host reports it.
#ifdef _WIN32
#include <windows.h>

#include "host/windows/win32_codes.h"
// Keeps one host's column of the tables below. The other argument is dropped before the compiler
// looks it up, so a row may name a constant that only the other host defines.
#define HOST_ERROR(posix, win32) win32
#else
#include <cerrno>

#include "host/posix/errno_codes.h"
#define HOST_ERROR(posix, win32) posix
#endif

#include <gtest/gtest.h>

namespace kromatik {

namespace {

using Action = HostAction;
#ifdef _WIN32
// Gives both hosts' functions one name and argument order, so the test body is the same on either.
std::uint16_t codeFor(unsigned long error, Action action) { return failureCodeForWin32(error, action); }
#else
std::uint16_t codeFor(int error, Action action) { return failureCodeFor(error, action); }
#endif

}  // namespace

// The first table holds conditions whose code does not depend on the file operation, so each row
// is tried with every action in kEvery. The second holds those where the action matters, and names
// it in the row. A new condition belongs in the first only if all five actions agree on both
// hosts.
TEST(HostErrorCodes, TheSameConditionGivesTheSameCodeOnEveryHost) {
  // kPrinter is left out because an I/O error there is kDeviceFault, not the kDeviceIoError the
  // file operations give.
  const Action kEvery[] = {Action::kOpen, Action::kCreate, Action::kMeasure, Action::kWrite, Action::kClose};
  const struct {
    const char* condition;
    // Wide enough for either host's error type. Several rows share one errno, such as the five
    // with EIO, and so differ only on Windows.
    unsigned long error;
    std::uint16_t code;  // for every file operation
  } devices[] = {
      {"an I/O error", HOST_ERROR(EIO, ERROR_IO_DEVICE), kDeviceIoError},
      {"a read fault", HOST_ERROR(EIO, ERROR_READ_FAULT), kDeviceIoError},
      {"a seek error", HOST_ERROR(EIO, ERROR_SEEK), kDeviceIoError},
      {"a command the device refused", HOST_ERROR(EIO, ERROR_BAD_COMMAND), kDeviceIoError},
      {"a general failure", HOST_ERROR(EIO, ERROR_GEN_FAILURE), kDeviceIoError},
      {"no medium in the drive", HOST_ERROR(ENOMEDIUM, ERROR_NO_MEDIA_IN_DRIVE), kDiskNotReady},
      {"a drive not ready", HOST_ERROR(ENOMEDIUM, ERROR_NOT_READY), kDiskNotReady},
      {"a medium of the wrong type", HOST_ERROR(EMEDIUMTYPE, ERROR_UNRECOGNIZED_MEDIA), kDiskMediaError},
      {"a disk of another system", HOST_ERROR(EMEDIUMTYPE, ERROR_NOT_DOS_DISK), kDiskMediaError},
      {"a write-protected medium", HOST_ERROR(EROFS, ERROR_WRITE_PROTECT), kPermissionDenied},
      {"no such device", HOST_ERROR(ENODEV, ERROR_DEV_NOT_EXIST), kDeviceUnavailable},
  };
  // On POSIX the number is cast back to the int that codeFor takes there; on Windows it is passed
  // as it is.
  for (const auto& c : devices)
    for (Action action : kEvery) EXPECT_EQ(codeFor(HOST_ERROR(static_cast<int>(c.error), c.error), action), c.code) << c.condition;
  const struct {
    const char* condition;
    unsigned long error;
    Action action;
    std::uint16_t code;
  } operations[] = {
      {"a full disk on a write", HOST_ERROR(ENOSPC, ERROR_DISK_FULL), Action::kWrite, kDiskFull},
      {"over quota on a write", HOST_ERROR(EDQUOT, kErrorDiskQuotaExceeded), Action::kWrite, kDiskFull},
      {"a full folder on a create", HOST_ERROR(ENOSPC, ERROR_CANNOT_MAKE), Action::kCreate, kTooManyFiles},
      {"access denied on an open", HOST_ERROR(EACCES, ERROR_ACCESS_DENIED), Action::kOpen, kPathFileAccess},
      {"a lock on a write", HOST_ERROR(EAGAIN, ERROR_LOCK_VIOLATION), Action::kWrite, kPermissionDenied},
      {"an I/O error at the printer", HOST_ERROR(EIO, ERROR_IO_DEVICE), Action::kPrinter, kDeviceFault},
  };
  for (const auto& c : operations)
    EXPECT_EQ(codeFor(HOST_ERROR(static_cast<int>(c.error), c.error), c.action), c.code) << c.condition;
}

}  // namespace kromatik
