// A drive table for name tests: C: with the current directory \HOME\ANN,
// D: at its root, no other drive.
#pragma once

#include "services/files/resolve_name.h"

namespace kromatik {

class FakeDrives final : public DriveTable {
 public:
  char currentDrive() const override { return 'C'; }
  std::optional<std::vector<std::string>> currentDirectory(char drive) const override {
    if (drive == 'C') return std::vector<std::string>{"HOME", "ANN"};
    if (drive == 'D') return std::vector<std::string>{};
    return std::nullopt;
  }
};

}  // namespace kromatik
