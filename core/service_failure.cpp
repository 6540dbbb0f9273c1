/*
 * Turns a failure code into the words a report shows. One linear search over a constant table
 * serves both failureText and ServiceFailure::what, so the exception stores no text of its own. A
 * code without a row still gets a fixed phrase, so the result is never null.
 */
#include "core/service_failure.h"

namespace kromatik {

namespace {

struct FailureEntry {
  std::uint16_t code;
  const char* text;
};

constexpr FailureEntry kFailureTexts[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kStringFormulaTooComplex, "String formula too complex"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kAdvancedFeature, "Advanced feature unavailable"},
    {kPathFileAccess, "Path/File access error"},
    {kPathNotFound, "Path not found"},
    {kStringSpaceCorrupt, "String space corrupt"},
    {kOutOfStackSpace, "Out of stack space"},
};

}  // namespace

const char* failureText(std::uint16_t code) {
  // The codes have gaps, so they are searched for rather than used as an index: 5 finds the first
  // row, 6 matches none and reaches the last return.
  for (const FailureEntry& e : kFailureTexts)
    if (e.code == code) return e.text;
  return "Unprintable error";
}

// Keeps its noexcept promise because the lookup neither allocates nor throws; the pointer is to a
// string literal, so it outlives the exception.
const char* ServiceFailure::what() const noexcept { return failureText(code_); }

}  // namespace kromatik
