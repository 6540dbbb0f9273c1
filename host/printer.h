#pragma once

#include <string_view>

namespace kromatik {

// Where the printer echo goes. send raises a ServiceFailure with the device
// condition's code when the device fails.
class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  virtual ~Printer() = default;
  virtual void send(std::string_view bytes) = 0;
  // Whether the echo goes to a terminal, where control bytes would act.
  virtual bool isTerminal() { return false; }
};

}  // namespace kromatik
