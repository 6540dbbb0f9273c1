// The one place where host error numbers become failure codes.
#pragma once

#include <cstdint>

#include "core/service_failure.h"
#include "host/host_action.h"

namespace kromatik {

std::uint16_t failureCodeFor(int error, HostAction action);
// What the error says of a refused file, where it says anything.
Refusal refusalFor(int error);

[[noreturn]] void raiseHostError(int error, HostAction action, Operation where);

}  // namespace kromatik
