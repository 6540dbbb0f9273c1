#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "host/host_terminal.h"
#include "host/vt/vt_keyboard.h"
#include "host/vt/vt_screen.h"

namespace kromatik {

// The real terminal: standard input and output, /dev/tty when standard
// output is redirected, raw mode, the signals, and the VT screen and keys.
class PosixTerminal final : public HostTerminal, private VtScreen::Port, private ByteSource {
 public:
  PosixTerminal();
  ~PosixTerminal() override;

  bool inputIsConsole() const override { return inputTty_; }
  bool outputIsConsole() const override { return outputTty_; }
  bool hasScreen() const override { return screenFd_ >= 0; }
  const TerminalTraits& traits() const override { return traits_; }
  void showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) override;
  void forgetScreen() override { screen_->forget(); }
  CursorPosition startPosition() override { return screen_->startPosition(); }
  void handBackScreen(const ScreenModel& model) override;
  void bell() override;
  void writeStream(std::string_view bytes) override;
  InputEvent readKeys(std::vector<Key>& keys, int timeoutMs) override;
  // Also the keyboard's source: a signal ends the wait, with no bytes.
  InputEvent readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) override;
  void discardInput() override;
  unsigned popEvents() override;
  void handBack() override;
  void takeBack() override;
  void suspend() override;
  void sleepMs(int ms) override;
  void endAsAsked() override;
  void beginEnding() override;

 private:
  // ByteSource
  long long nowMs() override;

  // VtScreen::Port
  void write(std::string_view bytes) override;
  ScreenSize screenSize() override;
  std::optional<CursorPosition> askCursor() override;

  void enterRawMode();
  // After a stop the program did not ask for: raw mode again, as it was set.
  void retakeAfterStop();
  void armEmergencyRestore();
  // What can wait for the first screen, done at the first wait for input:
  // the self-pipe that ends a wait, the held signals' handlers, the
  // emergency restore's own description.
  void armFirstWait();

  bool dumb_ = false;  // TERM unset, empty or "dumb"
  bool inputTty_ = false;
  bool outputTty_ = false;
  int screenFd_ = -1;
  bool ownScreenFd_ = false;
  int modeFd_ = -1;  // the terminal whose settings were changed
  termios saved_{};
  termios rawSettings_{};
  bool raw_ = false;
  TerminalTraits traits_;
  std::unique_ptr<VtScreen> screen_;
  std::unique_ptr<VtKeyboard> keyboard_;
  std::string emergency_;
  long long askedAtMs_ = 0;  // when the questions to the terminal went out
  std::vector<Key> typedWhileAsking_;  // keys that came in while the cursor was asked for
  std::string pendingBells_;  // rung with the next write to the screen
  bool firstWaitArmed_ = false;
};

}  // namespace kromatik
