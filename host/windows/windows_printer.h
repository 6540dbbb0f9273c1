#pragma once

#include <windows.h>

#include <string>

#include "host/printer.h"

namespace kromatik {

// The printer echo's device: the file or device KROMATIK_PRINTER names, else
// PRN, opened at the first echo.
class WindowsPrinter final : public Printer {
 public:
  WindowsPrinter();
  ~WindowsPrinter() override;
  void send(std::string_view bytes) override;
  bool isTerminal() override;

 private:
  void open();
  std::string path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace kromatik
