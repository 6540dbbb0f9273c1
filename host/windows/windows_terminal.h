#pragma once

#include <windows.h>

#include <array>
#include <string_view>
#include <vector>

#include "host/host_terminal.h"
#include "host/windows/console_cells.h"

namespace kromatik {

// The Windows console: key events read with ReadConsoleInputW and mapped
// by their scan codes, scrolls with ScrollConsoleScreenBufferW and changed
// cells written with WriteConsoleOutputW, the
// cursor placed and shaped (half height in insert mode) by the console.
class WindowsTerminal final : public HostTerminal {
 public:
  WindowsTerminal();
  ~WindowsTerminal() override;

  bool inputIsConsole() const override { return inputConsole_; }
  bool outputIsConsole() const override { return outputConsole_; }
  bool hasScreen() const override { return screen_ != INVALID_HANDLE_VALUE; }
  const TerminalTraits& traits() const override { return traits_; }
  void showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) override;
  void forgetScreen() override;
  CursorPosition startPosition() override;
  void handBackScreen(const ScreenModel& model) override;
  void bell() override;
  void writeStream(std::string_view bytes) override;
  InputEvent readKeys(std::vector<Key>& keys, int timeoutMs) override;
  InputEvent readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) override;
  void discardInput() override;
  unsigned popEvents() override;
  void handBack() override;
  void takeBack() override;
  void suspend() override {}
  void sleepMs(int ms) override { Sleep(static_cast<DWORD>(ms)); }

 private:
  // The window's top left cell in the buffer, and its size.
  SMALL_RECT window() const;
  void placeCursor(const ScreenModel& model);
  // Moves the window's rows 1 to 24 up by count; false where the console
  // did not.
  bool scrollRows(const SMALL_RECT& win, int count);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;  // the console written to
  bool ownScreen_ = false;
  bool inputConsole_ = false;
  bool outputConsole_ = false;
  DWORD savedInputMode_ = 0;
  DWORD savedOutputMode_ = 0;
  CONSOLE_CURSOR_INFO savedCursor_{};
  UINT savedCodePage_ = 0;
  bool taken_ = false;
  TerminalTraits traits_;
  ConsoleCells cells_;
};

}  // namespace kromatik
