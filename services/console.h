// The console: the only way the program writes to the screen. It keeps the
// screen model, paints it on the terminal before every wait for input, and
// writes to standard output instead when that is redirected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_terminal.h"
#include "host/printer.h"
#include "services/screen_model.h"
#include "services/terminal_painter.h"

namespace kromatik {

// The console's own record besides the screen model (which holds the
// cells, the cursor position and the window).
struct ConsoleState {
  bool outputRedirected = false;  // standard output is no terminal
  bool inputRedirected = false;   // standard input is no terminal
  bool cursorVisible = false;     // only while a line is typed
  CursorShape cursorShape = CursorShape::kUnderline;
  int streamColumn = 1;           // of redirected output, since its last line end
  bool printerEcho = false;
  bool legendShown = false;
};

class Console {
 public:
  static constexpr int kLineWidth = ScreenModel::kColumns;

  Console(HostTerminal& host, Printer& printer);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  void printText(std::string_view text);
  void printNumber(std::int64_t value);
  void newLine();
  // Text written straight to standard output outside the item rule (the
  // fatal report, "*Break*"): at the cursor when the output is the screen.
  // A line end is the pair 13 10.
  void writeStandardOutput(std::string_view text);

  // The cursor column, or the stream column when output is redirected.
  int currentColumn() const;
  bool outputRedirected() const { return state_.outputRedirected; }
  bool inputRedirected() const { return state_.inputRedirected; }

  // The line editor draws on the screen directly; it calls beginOutput first.
  ScreenModel& screen() { return screen_; }
  void beginOutput();
  // A swatch of a colour (0xRRGGBB) in the blank cells from a column of the
  // cursor's row on, where the terminal shows colours; nothing otherwise.
  void showSwatch(int column, int width, std::uint32_t rgb);
  void setCursor(bool visible, CursorShape shape);
  void bell() { host_.bell(); }

  // An accepted entry: written to redirected output, where it was not
  // shown key by key, and to the printer echo.
  void echoEntry(std::string_view line);
  // The function-key legend on row 25; once shown it stays, also across
  // clears, until hidden again.
  bool legendShown() const { return state_.legendShown; }
  void showLegend(bool shown);

  void setUserCursorStyle(int style) { painter_.setUserCursorStyle(style); }

  bool printerEcho() const { return state_.printerEcho; }
  void setPrinterEcho(bool on) { state_.printerEcho = on; }

  // Brings the terminal and the stream up to date: before every wait and at
  // the end.
  void flush();
  // The terminal's size changed or it was handed back meanwhile: show
  // everything again.
  void repaintAll();
  // Hands the terminal back with the last screen left standing.
  void finish();
  // Takes the terminal again after it was handed back (a stop and continue).
  void resume();

 private:
  void writeItem(std::string_view item);
  void streamChars(std::string_view chars);
  void echo(std::string_view text);

  HostTerminal& host_;
  Printer& printer_;
  ScreenModel screen_;
  TerminalPainter painter_;
  ConsoleState state_;
  // Where output starts: unknown, output held until it shows, known (asked,
  // or set by a clear).
  enum class Start : std::uint8_t { kUnknown, kDeferred, kKnown };
  enum class Pending : std::uint8_t { kItem, kNewLine, kChars };
  static constexpr std::size_t kMostPending = ScreenModel::kRows * ScreenModel::kColumns;
  void beforeStart(Pending kind, std::string_view text);
  Start start_ = Start::kUnknown;
  std::vector<std::pair<Pending, std::string>> pending_;
  std::size_t pendingSize_ = 0;
  bool finished_ = false;
  std::string emergency_;  // what the host sends if the process dies
  std::string stream_;
};

}  // namespace kromatik
