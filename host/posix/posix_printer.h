#pragma once

#include <string>

#include "host/printer.h"

namespace kromatik {

// The printer echo's device: the file or device that KROMATIK_PRINTER
// names, opened at the first echo; with no setting the echo goes nowhere.
class PosixPrinter final : public Printer {
 public:
  PosixPrinter();
  ~PosixPrinter() override;
  void send(std::string_view bytes) override;
  bool isTerminal() override;

 private:
  bool open();

  std::string path_;
  int fd_ = -1;
  bool terminal_ = false;
};

}  // namespace kromatik
