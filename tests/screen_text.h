// Test helpers that read the screen model as text.
#pragma once

#include <string>

#include "core/screen_model.h"

namespace kromatik {

// The row's characters up to its last non-blank.
inline std::string rowText(const ScreenModel& m, int row) {
  std::string text;
  for (int c = 1; c <= ScreenModel::kColumns; ++c) text += static_cast<char>(m.cell(row, c));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace kromatik
