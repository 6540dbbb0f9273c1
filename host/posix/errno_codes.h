// The one place where host error numbers become failure codes.
#pragma once

#include <cstdint>

#include "core/service_failure.h"

namespace kromatik {

enum class HostAction : std::uint8_t { kOpen, kCreate, kMeasure, kWrite, kClose, kPrinter };

std::uint16_t failureCodeFor(int error, HostAction action);

[[noreturn]] void raiseHostError(int error, HostAction action, Operation where);

}  // namespace kromatik
