// The console: the only way the program writes to the screen. Printed text
// goes to one ConsoleOutput, chosen at the start: the terminal's screen, or
// standard output when that is redirected.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/screen_model.h"
#include "core/terminal_traits.h"
#include "host/host_terminal.h"
#include "host/printer.h"
#include "services/screen/console_output.h"

namespace kromatik {

class ScreenOutput;

// The console's own record besides the screen model (which holds the
// cells, the cursor position and the window).
struct ConsoleState {
  bool outputRedirected = false;  // standard output is no terminal
  bool inputRedirected = false;   // standard input is no terminal
  bool cursorVisible = false;     // only while a line is typed
  CursorShape cursorShape = CursorShape::kUnderline;
  bool printerEcho = false;
  bool legendShown = false;
};

class Console {
 public:
  static constexpr int kLineWidth = ScreenModel::kColumns;

  Console(TerminalScreen& screen, TerminalStream& stream, Printer& printer, bool inputIsConsole);
  // Over the parts of one host terminal.
  Console(HostTerminal& host, Printer& printer) : Console(host, host, printer, host.inputIsConsole()) {}
  ~Console();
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
  int currentColumn() const { return output_->column(); }
  bool outputRedirected() const { return state_.outputRedirected; }
  bool inputRedirected() const { return state_.inputRedirected; }

  // The line editor draws on the screen directly; it calls beginOutput first.
  ScreenModel& screen() { return screen_; }
  void beginOutput();
  // A swatch of a colour (0xRRGGBB) in the blank cells from a column of the
  // cursor's row on, where the terminal shows colours; nothing otherwise.
  void showSwatch(int column, int width, std::uint32_t rgb) { output_->swatch(column, width, rgb); }
  void setCursor(bool visible, CursorShape shape);
  void bell() { screenHost_.bell(); }

  // An accepted entry: written to redirected output, where it was not
  // shown key by key.
  void echoEntry(std::string_view line) { output_->entry(line); }
  // Characters the line editor wrote on the screen: to the printer while
  // its echo is on.
  void echoToPrinter(std::string_view chars);
  // The function-key legend on row 25. Whether it is shown lasts for the
  // run; a clear blanks its row with the rest, and the next Ctrl+T hides it
  // (blanking the row) before another shows it again.
  bool legendShown() const { return state_.legendShown; }
  void showLegend(bool shown);

  bool printerEcho() const { return state_.printerEcho; }
  void setPrinterEcho(bool on) { state_.printerEcho = on; }

  // Brings the terminal and the stream up to date: before every wait and at
  // the end.
  void flush() { output_->flush(); }
  // The terminal's size changed or it was handed back meanwhile: show
  // everything again.
  void repaintAll() { output_->repaint(); }
  // Hands the terminal back with the last screen left standing.
  void handBack() { output_->handBack(); }
  // Takes the terminal again after it was handed back (a stop and continue).
  void resume() { output_->repaint(); }

 private:
  TerminalScreen& screenHost_;
  ScreenModel screen_;
  ConsoleState state_;
  ScreenOutput* screenOutput_ = nullptr;  // the output, when it is the screen
  std::unique_ptr<ConsoleOutput> output_;
};

}  // namespace kromatik
