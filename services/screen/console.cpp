/*
 * Forwards console calls to the one output the constructor picks, and keeps the flags beside it.
 * The screen output holds references to this object's model and state, so a cursor set here shows
 * at its next flush. Printing hides the cursor until setCursor shows it again.
 */
#include "services/screen/console.h"

#include "services/screen/number_text.h"
#include "services/screen/screen_output.h"
#include "services/screen/stream_output.h"

namespace kromatik {

Console::Console(TerminalScreen& screen, TerminalStream& stream, Printer& printer, bool inputIsConsole)
    : screenHost_(screen) {
  state_.outputRedirected = !stream.outputIsConsole();
  state_.inputRedirected = !inputIsConsole;
  if (state_.outputRedirected) {
    output_ = std::make_unique<StreamOutput>(stream, screen.traits().utf8);
  } else {
    auto onScreen = std::make_unique<ScreenOutput>(screen, printer, screen_, state_);
    // Taken before the move empties onScreen; for a stream it stays null, so echoToPrinter and
    // beginOutput do nothing.
    screenOutput_ = onScreen.get();
    output_ = std::move(onScreen);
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
  // Kept as well as drawn: a later clear of the screen reads it to draw the legend again.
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
