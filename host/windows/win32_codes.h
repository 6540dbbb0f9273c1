// Win32 error codes as failure codes, beside the POSIX errno table.
#pragma once

#include <cstdint>

#include "core/service_failure.h"
#include "host/host_action.h"

namespace kromatik {

// ERROR_DISK_QUOTA_EXCEEDED, which not every toolchain's headers name.
constexpr unsigned long kErrorDiskQuotaExceeded = 1295;

std::uint16_t failureCodeForWin32(unsigned long error, HostAction action);
[[noreturn]] void raiseWin32Error(unsigned long error, HostAction action, Operation where);

}  // namespace kromatik
