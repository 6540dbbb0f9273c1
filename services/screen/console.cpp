#include "services/screen/console.h"

#include "services/screen/number_text.h"
#include "services/screen/screen_output.h"
#include "services/screen/stream_output.h"

namespace kromatik {

Console::Console(HostTerminal& host, Printer& printer) : host_(host) {
  state_.outputRedirected = !host.outputIsConsole();
  state_.inputRedirected = !host.inputIsConsole();
  if (state_.outputRedirected) {
    output_ = std::make_unique<StreamOutput>(host);
  } else {
    auto screen = std::make_unique<ScreenOutput>(host, printer, screen_, state_);
    screenOutput_ = screen.get();
    output_ = std::move(screen);
  }
}

Console::~Console() = default;

void Console::echoToPrinter(std::string_view chars) {
  if (screenOutput_) screenOutput_->echoWritten(chars);
}

void Console::beginOutput() {
  if (screenOutput_) screenOutput_->beginOutput();
}

void Console::clearScreen() {
  state_.cursorVisible = false;
  output_->clear();
}

void Console::showLegend(bool shown) {
  state_.legendShown = shown;
  output_->legend(shown);
}

void Console::printText(std::string_view text) {
  state_.cursorVisible = false;
  output_->item(text);
}

void Console::printNumber(std::int64_t value) { printText(numberText(value)); }

void Console::newLine() {
  state_.cursorVisible = false;
  output_->lineEnd();
}

void Console::writeStandardOutput(std::string_view text) { output_->direct(text); }

void Console::setCursor(bool visible, CursorShape shape) {
  state_.cursorVisible = visible;
  state_.cursorShape = shape;
}

}  // namespace kromatik
