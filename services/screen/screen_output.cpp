#include "services/screen/screen_output.h"

#include <algorithm>

#include "core/glyphs.h"
#include "services/screen/console.h"

namespace kromatik {

ScreenOutput::ScreenOutput(TerminalScreen& host, Printer& printer, ScreenModel& screen, ConsoleState& state)
    : host_(host), printer_(printer), screen_(screen), state_(state) {}

void ScreenOutput::beginOutput() {
  if (start_ == Start::kKnown) return;
  const bool deferred = start_ == Start::kDeferred;
  start_ = Start::kKnown;
  if (!host_.hasScreen()) return;
  if (deferred) screen_.reset();  // laid out again from the real start
  const CursorPosition at = host_.startPosition();
  screen_.placeCursor(at.row, at.column);
  if (at.row == ScreenModel::kRows) {
    screen_.placeCursor(ScreenModel::kWindowBottom, at.column);
    screen_.newLine();  // scrolls the window once; the cursor stays on row 24
    screen_.placeCursor(ScreenModel::kWindowBottom, at.column);
  }
  pendingSize_ = 0;
  for (const auto& [kind, text] : std::exchange(pending_, {})) {
    if (kind == Pending::kItem) screen_.writeItem(text);
    if (kind == Pending::kLineEnd) screen_.newLine();
    if (kind == Pending::kChars) screen_.writeChars(text);
  }
}

// Output before the start is known: kept to be laid out again once it is,
// and meanwhile put in the model as if it started in column 1.
void ScreenOutput::beforeStart(Pending kind, std::string_view text) {
  if (start_ == Start::kKnown) return;
  start_ = Start::kDeferred;
  pendingSize_ += text.size() + 1;
  pending_.emplace_back(kind, std::string(text));
  if (pendingSize_ > kMostPending) beginOutput();  // too much to hold: show it
}

void ScreenOutput::clear() {
  start_ = Start::kKnown;
  pending_.clear();
  pendingSize_ = 0;
  screen_.clear();  // row 25 too, the legend's row: its shown state stays, its text does not
}

void ScreenOutput::item(std::string_view text) {
  screen_.writeItem(text);
  beforeStart(Pending::kItem, text);
  if (state_.printerEcho && !text.empty()) echo(text);
}

void ScreenOutput::lineEnd() {
  screen_.newLine();
  beforeStart(Pending::kLineEnd, {});
  if (state_.printerEcho) printer_.send("\r\n");
}

void ScreenOutput::direct(std::string_view text) {
  beginOutput();  // shown at once
  splitAtLineEnds(text, [this](std::string_view chars) { screen_.writeChars(chars); }, [this] { screen_.newLine(); });
  flush();
}

// The screen showed the entry as it was typed, and the printer got it then.
void ScreenOutput::entry(std::string_view) {}

void ScreenOutput::echoWritten(std::string_view chars) {
  if (state_.printerEcho && !chars.empty()) echo(chars);
}

// A printer that is itself a terminal gets only the safe form of the text.
void ScreenOutput::echo(std::string_view text) {
  if (!printer_.isTerminal()) return printer_.send(text);
  std::string safe;
  appendSafeText(safe, text, host_.traits().utf8);
  printer_.send(safe);
}

void ScreenOutput::swatch(int column, int width, std::uint32_t rgb) {
  if (!host_.hasScreen() || host_.traits().colours == ColourDepth::kNone) return;
  const int row = std::min(screen_.row(), ScreenModel::kRows);
  for (int c = column; c < column + width && c <= ScreenModel::kColumns; ++c) screen_.setSwatch(row, c, rgb);
}

void ScreenOutput::legend(bool shown) {
  // Ten slots of 8 columns: the key number, its empty text area, a blank.
  for (int column = 1; column <= ScreenModel::kColumns; ++column) screen_.setCell(ScreenModel::kRows, column, ' ');
  if (!shown) return;
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    for (std::size_t i = 0; i < number.size(); ++i)
      screen_.setCell(ScreenModel::kRows, (key - 1) * 8 + 1 + static_cast<int>(i), static_cast<std::uint8_t>(number[i]));
  }
}

void ScreenOutput::flush() {
  if (start_ == Start::kDeferred) beginOutput();
  if (host_.hasScreen() && !handedBack_) host_.showScreen(screen_, state_.cursorVisible, state_.cursorShape);
}

void ScreenOutput::repaint() {
  handedBack_ = false;
  host_.forgetScreen();
  flush();
}

void ScreenOutput::handBack() {
  if (handedBack_) return;
  flush();  // the cursor is shown by the hand-back anyway
  handedBack_ = true;
  if (host_.hasScreen() && start_ == Start::kKnown) host_.handBackScreen(screen_);
}

}  // namespace kromatik
