/*
 * Makes one-byte texts, checking the range first because the cast would wrap 256 to 0.
 */
#include "core/text.h"

#include "core/service_failure.h"

namespace kromatik {

Text charFromCode(int n) {
  if (n < 0 || n > 255) throw ServiceFailure(kIllegalFunctionCall, Operation::kCharFromCode);
  return Text(1, static_cast<char>(n));
}

}  // namespace kromatik
