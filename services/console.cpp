#include "services/console.h"

#include <algorithm>
#include <utility>

#include "services/glyphs.h"
#include "services/number_text.h"

namespace kromatik {

Console::Console(HostTerminal& host, Printer& printer)
    : host_(host),
      printer_(printer),
      painter_(host.traits()) {
  state_.outputRedirected = !host.outputIsConsole();
  state_.inputRedirected = !host.inputIsConsole();
  const ScreenSize size = host_.screenSize();
  painter_.resize(size.rows, size.columns);
}

// The screen is taken as it is found: output that comes before the first
// clear starts at the cursor, wherever the shell left it. The terminal is
// asked where that is only when such output is about to be shown; output
// that a clear wipes first (a listing before the menu, say) asks nothing.
void Console::beginOutput() {
  if (start_ == Start::kKnown) return;
  const bool deferred = start_ == Start::kDeferred;
  start_ = Start::kKnown;
  if (!host_.hasScreen()) return;
  if (deferred) screen_ = ScreenModel();  // laid out again from the real start
  const ScreenSize size = host_.screenSize();
  const CursorPosition at = host_.queryCursor().value_or(CursorPosition{size.rows, 1});
  int row = at.row;
  if (row > ScreenModel::kRows) {
    // A taller terminal: move its text up so the cursor's row is row 25.
    std::string lift = "\x1b[" + std::to_string(size.rows) + ";1H";
    lift.append(static_cast<std::size_t>(std::min(row, size.rows) - ScreenModel::kRows), '\n');
    host_.writeScreen(lift);
    painter_.forget();
    row = ScreenModel::kRows;
  }
  screen_.placeCursor(std::max(row, 1), std::clamp(at.column, 1, ScreenModel::kColumns));
  if (row == ScreenModel::kRows) {
    screen_.placeCursor(ScreenModel::kWindowBottom, screen_.column());
    screen_.newLine();  // scrolls the window once; the cursor stays on row 24
    screen_.placeCursor(ScreenModel::kWindowBottom, std::clamp(at.column, 1, ScreenModel::kColumns));
  }
  pendingSize_ = 0;
  for (const auto& [kind, text] : std::exchange(pending_, {})) {
    if (kind == Pending::kItem) screen_.writeItem(text);
    if (kind == Pending::kNewLine) screen_.newLine();
    if (kind == Pending::kChars) screen_.writeChars(text);
  }
}

// Output before the start is known: kept to be laid out again once it is,
// and meanwhile put in the model as if it started in column 1.
void Console::beforeStart(Pending kind, std::string_view text) {
  if (start_ == Start::kKnown) return;
  if (start_ == Start::kUnknown) start_ = Start::kDeferred;
  pendingSize_ += text.size() + 1;
  pending_.emplace_back(kind, std::string(text));
  if (pendingSize_ > kMostPending) beginOutput();  // too much to hold: show it
}

void Console::showSwatch(int column, int width, std::uint32_t rgb) {
  if (state_.outputRedirected || !host_.hasScreen() || host_.traits().colours == ColourDepth::kNone) return;
  const int row = std::min(screen_.row(), ScreenModel::kRows);
  for (int c = column; c < column + width && c <= ScreenModel::kColumns; ++c) screen_.setSwatch(row, c, rgb);
}

void Console::clearScreen() {
  start_ = Start::kKnown;
  pending_.clear();
  pendingSize_ = 0;
  screen_.clear();
  state_.cursorVisible = false;
  if (state_.legendShown) showLegend(true);
}

void Console::showLegend(bool shown) {
  state_.legendShown = shown;
  // Ten slots of 8 columns: the key number, its empty text area, a blank.
  for (int column = 1; column <= ScreenModel::kColumns; ++column) screen_.setCell(ScreenModel::kRows, column, ' ');
  if (!shown) return;
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    for (std::size_t i = 0; i < number.size(); ++i)
      screen_.setCell(ScreenModel::kRows, (key - 1) * 8 + 1 + static_cast<int>(i), static_cast<std::uint8_t>(number[i]));
  }
}

void Console::echoEntry(std::string_view line) {
  if (state_.outputRedirected)
    streamChars(line);
  else if (state_.printerEcho && !line.empty())
    echo(line);  // the printer gets the typed text as it was accepted
}

void Console::printText(std::string_view text) { writeItem(text); }

void Console::printNumber(std::int64_t value) { writeItem(numberText(value)); }

void Console::writeItem(std::string_view item) {
  state_.cursorVisible = false;
  if (state_.outputRedirected) {
    if (state_.streamColumn != 1 && static_cast<int>(item.size()) > kLineWidth + 1 - state_.streamColumn) {
      stream_ += "\r\n";
      state_.streamColumn = 1;
    }
    streamChars(item);
    return;
  }
  screen_.writeItem(item);
  beforeStart(Pending::kItem, item);
  if (state_.printerEcho && !item.empty()) echo(item);
}

void Console::newLine() {
  state_.cursorVisible = false;
  if (state_.outputRedirected) {
    stream_ += "\r\n";
    state_.streamColumn = 1;
    return;
  }
  screen_.newLine();
  beforeStart(Pending::kNewLine, {});
  if (state_.printerEcho) printer_.send("\r\n");
}

void Console::streamChars(std::string_view chars) {
  appendSafeText(stream_, chars, host_.traits().utf8);
  state_.streamColumn = std::min(state_.streamColumn + static_cast<int>(chars.size()), 255);
}

void Console::writeStandardOutput(std::string_view text) {
  if (!state_.outputRedirected) beginOutput();  // shown at once
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool lineEnd = text.compare(i, 2, "\r\n") == 0;
    if (lineEnd && state_.outputRedirected) {
      stream_ += "\r\n";
      state_.streamColumn = 1;
    } else if (lineEnd) {
      screen_.newLine();
    } else if (state_.outputRedirected) {
      streamChars(text.substr(i, 1));
    } else {
      screen_.writeChars(text.substr(i, 1));
    }
    i += lineEnd;
  }
  flush();
}

// A printer that is itself a terminal gets only the safe form of the text.
void Console::echo(std::string_view text) {
  if (!printer_.isTerminal()) return printer_.send(text);
  std::string safe;
  appendSafeText(safe, text, host_.traits().utf8);
  printer_.send(safe);
}

int Console::currentColumn() const { return state_.outputRedirected ? state_.streamColumn : screen_.column(); }

void Console::setCursor(bool visible, CursorShape shape) {
  state_.cursorVisible = visible;
  state_.cursorShape = shape;
}

void Console::flush() {
  if (start_ == Start::kDeferred) beginOutput();
  if (!stream_.empty()) {
    host_.writeStream(stream_);
    stream_.clear();
  }
  if (host_.hasScreen() && !finished_) {
    const std::string bytes = painter_.paint(screen_, state_.cursorVisible, state_.cursorShape);
    if (!bytes.empty()) host_.writeScreen(bytes);
    if (std::string restore = painter_.emergencyRestore(); restore != emergency_) {
      emergency_ = std::move(restore);
      host_.setEmergencyRestore(emergency_);
    }
  }
}

void Console::repaintAll() {
  const ScreenSize size = host_.screenSize();
  painter_.resize(size.rows, size.columns);
  flush();
}

void Console::finish() {
  if (finished_) return;
  flush();  // the cursor is shown by the hand-back anyway
  finished_ = true;
  if (host_.hasScreen() && start_ == Start::kKnown) host_.writeScreen(painter_.finish(screen_));
}

}  // namespace kromatik

namespace kromatik {

void Console::resume() {
  finished_ = false;
  repaintAll();
}

}  // namespace kromatik
