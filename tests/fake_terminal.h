// A terminal double: scripted input, captured screen and stream bytes.
#pragma once

#include <cstring>
#include <deque>
#include <string>

#include "host/host_terminal.h"
#include "host/printer.h"
#include "services/service_failure.h"

namespace kromatik {

class FakeTerminal final : public HostTerminal {
 public:
  FakeTerminal() = default;
  FakeTerminal(bool consoleInput, bool consoleOutput) : inputConsole(consoleInput), outputConsole(consoleOutput) {}

  bool inputConsole = true;
  bool outputConsole = true;
  bool screen = true;
  ScreenSize size;
  std::optional<CursorPosition> cursor = CursorPosition{1, 1};
  std::string input;         // what the keyboard or standard input holds
  bool inputEnds = false;    // once input is used up: its end (else: nothing typed yet)
  std::string screenBytes;   // everything painted
  std::string stream;        // redirected standard output
  unsigned signals = 0;
  int bells = 0;
  int cursorQueries = 0;
  bool released = false;

  bool inputIsConsole() const override { return inputConsole; }
  bool outputIsConsole() const override { return outputConsole; }
  bool hasScreen() const override { return screen; }
  TerminalTraits traits() const override { return {}; }
  ScreenSize screenSize() override { return size; }
  void writeScreen(std::string_view bytes) override { screenBytes += bytes; }
  void writeStream(std::string_view bytes) override { stream += bytes; }
  std::optional<CursorPosition> queryCursor() override {
    ++cursorQueries;
    return cursor;
  }
  InputEvent readInput(std::uint8_t* buffer, int capacity, int& count, int) override {
    count = 0;
    if (std::exchange(signals, signals) != 0) return InputEvent::kNothing;
    if (input.empty()) return inputEnds ? InputEvent::kEnd : InputEvent::kNothing;
    count = std::min<int>(capacity, static_cast<int>(input.size()));
    std::memcpy(buffer, input.data(), static_cast<std::size_t>(count));
    input.erase(0, static_cast<std::size_t>(count));
    return InputEvent::kBytes;
  }
  void discardInput() override { input.clear(); }
  unsigned takeSignals() override { return std::exchange(signals, 0); }
  void bell() override { ++bells; }
  void release() override { released = true; }
  void reclaim() override { released = false; }
  void stopProcess() override {}
};

class FakePrinter final : public Printer {
 public:
  std::string printed;
  std::uint16_t failWith = 0;  // a device condition to raise
  void send(std::string_view bytes) override {
    if (failWith) throw ServiceFailure(failWith, Operation::kConsoleOutput);
    printed += bytes;
  }
};

}  // namespace kromatik
