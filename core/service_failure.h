// The one failure family of the services. Codes 1 to 255 may be diverted to
// the application's error trap; codes from 256 up are internal and never are.
#pragma once

#include <cstdint>
#include <exception>

namespace kromatik {

enum FailureCode : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAdvancedFeature = 73,
  kPathFileAccess = 75,
  kPathNotFound = 76,
  kFirstInternalCode = 256,
  kStringSpaceCorrupt = 256,
  kOutOfStackSpace = 257,
};

// Which service operation raised a failure; the fatal report prints it as the
// code location.
enum class Operation : std::uint16_t {
  kNone = 0,
  kCharFromCode = 0x0101,
  kConsoleOutput = 0x0201,
  kLineInput = 0x0301,
  kFindFiles = 0x0401,
  kOpenBinary = 0x0402,
  kFileLength = 0x0403,
  kPutByte = 0x0404,
  kCloseAll = 0x0405,
};

// Why the host refused a file, where it says more than the code: the
// scripts name it in words; the interactive program goes by the code alone.
enum class Refusal : std::uint8_t {
  kUnsaid,
  kLocked,              // another program holds a lock or the file itself
  kNoPermission,        // the user may not open it so, or not enter a folder of the path
  kReadOnlyFile,        // no write permission bit, or the read-only attribute
  kReadOnlyFileSystem,  // a read-only mount or medium
  kFolder,
  kNotRegularFile,      // a device, a FIFO, a socket
  kReplaced,            // what the reopen reached is not the file that was checked
  kNameTooLong,         // the path, or a name in it, is longer than the system takes
  kTooManyOpen,         // the process (or the system) has no file handle left
};

class ServiceFailure : public std::exception {
 public:
  explicit ServiceFailure(std::uint16_t code, Operation where = Operation::kNone, Refusal refusal = Refusal::kUnsaid)
      : code_(code), where_(where), refusal_(refusal) {}
  std::uint16_t code() const { return code_; }
  Operation where() const { return where_; }
  Refusal refusal() const { return refusal_; }
  bool internal() const { return code_ >= kFirstInternalCode; }
  const char* what() const noexcept override;

 private:
  std::uint16_t code_;
  Operation where_;
  Refusal refusal_;
};

// The text the fatal report writes for a code; "Unprintable error" when the
// code has none.
const char* failureText(std::uint16_t code);

}  // namespace kromatik
