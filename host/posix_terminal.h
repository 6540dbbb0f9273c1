#pragma once

#include <termios.h>

#include <string>

#include "host/host_terminal.h"

namespace kromatik {

// The real terminal: standard input and output, /dev/tty when standard
// output is redirected, raw mode, and the signals.
class PosixTerminal final : public HostTerminal {
 public:
  PosixTerminal();
  ~PosixTerminal() override;

  bool inputIsConsole() const override { return inputTty_; }
  bool outputIsConsole() const override { return outputTty_; }
  bool hasScreen() const override { return screenFd_ >= 0; }
  TerminalTraits traits() const override { return traits_; }
  ScreenSize screenSize() override;
  void writeScreen(std::string_view bytes) override;
  void writeStream(std::string_view bytes) override;
  std::optional<CursorPosition> queryCursor() override;
  InputEvent readInput(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) override;
  void discardInput() override;
  unsigned takeSignals() override;
  void bell() override;
  void release() override;
  void reclaim() override;
  void stopProcess() override;
  void endAsAsked() override;
  void setEmergencyRestore(std::string_view bytes) override;

 private:
  void enterRawMode();

  bool dumb_ = false;  // TERM unset, empty or "dumb"
  bool inputTty_ = false;
  bool outputTty_ = false;
  int screenFd_ = -1;
  bool ownScreenFd_ = false;
  int modeFd_ = -1;  // the terminal whose settings were changed
  termios saved_{};
  bool raw_ = false;
  TerminalTraits traits_;
  std::string emergency_ = "\x1b[0m\x1b[?25h\r\n";
  std::string early_;  // keys that came in while the cursor was asked for
};

}  // namespace kromatik
