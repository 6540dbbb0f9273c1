#pragma once

#include <cstdint>

#include "core/text.h"

namespace kromatik {

// A blank or a minus sign, the digits of the magnitude, one trailing blank.
Text numberText(std::int64_t value);

}  // namespace kromatik
