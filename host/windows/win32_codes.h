// Win32 error codes as failure codes, beside the POSIX errno table.
#pragma once

#include <cstdint>

#include "core/service_failure.h"

namespace kromatik {

// ERROR_DISK_QUOTA_EXCEEDED, which not every toolchain's headers name.
constexpr unsigned long kErrorDiskQuotaExceeded = 1295;

enum class Win32Action : std::uint8_t { kOpen, kCreate, kWrite, kMeasure, kClose, kPrinter };

std::uint16_t failureCodeForWin32(unsigned long error, Win32Action action);
[[noreturn]] void raiseWin32Error(unsigned long error, Win32Action action, Operation where);

}  // namespace kromatik
