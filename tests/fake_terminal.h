// A terminal double: scripted input, captured screen and stream bytes. It
// speaks VT like the real terminal, through the same screen and decoder.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/service_failure.h"
#include "host/host_terminal.h"
#include "host/printer.h"
#include "host/vt/vt_keyboard.h"
#include "host/vt/vt_screen.h"

namespace kromatik {

class FakeTerminal final : public HostTerminal, private VtScreen::Port, private ByteSource {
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
  unsigned signals = 0;      // HostEvent bits to raise
  int bells = 0;
  int cursorQueries = 0;
  bool released = false;
  bool ending = false;  // writes give up from here on

  bool inputIsConsole() const override { return inputConsole; }
  bool outputIsConsole() const override { return outputConsole; }
  bool hasScreen() const override { return screen; }
  const TerminalTraits& traits() const override { return traits_; }
  void showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) override {
    vt().show(model, cursorVisible, shape);
  }
  void forgetScreen() override { vt().forget(); }
  CursorPosition startPosition() override { return vt().startPosition(); }
  void handBackScreen(const ScreenModel& model) override { vt().handBack(model); }
  void writeStream(std::string_view bytes) override { stream += bytes; }
  // The terminal's own keyboard over the input; a wait for nothing passes
  // its whole time on the fake's clock.
  InputEvent readKeys(std::vector<Key>& keys, int timeoutMs) override {
    const InputEvent event = keyboard_.readKeys(keys, timeoutMs);
    for (const TerminalReply& reply : keyboard_.popReplies()) vt().takeReply(reply);
    return event;
  }
  InputEvent readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) override {
    count = 0;
    if (signals != 0 || input.empty()) {
      clockMs_ += std::max(timeoutMs, 0);
      if (signals == 0 && inputEnds) return InputEvent::kEnd;
      return InputEvent::kNothing;
    }
    count = std::min<int>(capacity, static_cast<int>(input.size()));
    std::memcpy(buffer, input.data(), static_cast<std::size_t>(count));
    input.erase(0, static_cast<std::size_t>(count));
    return InputEvent::kInput;
  }
  void discardInput() override { input.clear(); }
  unsigned popEvents() override { return std::exchange(signals, 0); }
  void bell() override { ++bells; }
  void handBack() override { released = true; }
  void takeBack() override { released = false; }
  void suspend() override {}
  void sleepMs(int) override {}
  void beginEnding() override { ending = true; }

 private:
  VtScreen& vt() {
    if (!vt_) vt_ = std::make_unique<VtScreen>(TerminalTraits{}, static_cast<VtScreen::Port&>(*this));
    return *vt_;
  }
  void write(std::string_view bytes) override { screenBytes += bytes; }
  ScreenSize screenSize() override { return size; }
  std::optional<CursorPosition> askCursor() override {
    ++cursorQueries;
    return cursor;
  }

  long long nowMs() override { return clockMs_; }

  const TerminalTraits traits_{};
  long long clockMs_ = 0;
  VtKeyboard keyboard_{static_cast<ByteSource&>(*this), true};
  std::unique_ptr<VtScreen> vt_;
};

// A printer double: what was sent, and a device condition to raise.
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
