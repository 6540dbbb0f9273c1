#pragma once

namespace kromatik {

// The numbered stretch of the flow a step belongs to; a fatal report names it.
struct StepLabel {
  static constexpr int kStart = 10, kFilePrompt = 20, kMenu = 30, kResult = 160, kNotFound = 170, kUsage = 180,
                       kInvalidFile = 190, kEnd = 200;
  // The apply step of catalogue row n (1 to 12).
  static constexpr int apply(int row) { return 30 + 10 * row; }
};

}  // namespace kromatik
