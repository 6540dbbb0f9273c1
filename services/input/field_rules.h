#pragma once

#include <optional>
#include <string_view>

#include "core/text.h"

namespace kromatik {

// The one field of an entered line: leading blanks skipped; a quoted field
// runs to the next quote (or the end of the line), an unquoted one to the
// first comma or the end with its trailing blanks removed; only blanks may
// follow. Nothing when the line does not hold exactly one field.
std::optional<Text> fieldOf(std::string_view line);

}  // namespace kromatik
