// What the program was doing when a host call failed: each host's error
// table turns its own error numbers into failure codes by this.
#pragma once

#include <cstdint>

namespace kromatik {

enum class HostAction : std::uint8_t { kOpen, kCreate, kMeasure, kWrite, kClose, kPrinter };

}  // namespace kromatik
