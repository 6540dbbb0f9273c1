#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/screen_model.h"
#include "host/host_terminal.h"
#include "host/printer.h"
#include "services/screen/console_output.h"

namespace kromatik {

struct ConsoleState;

// The screen of a terminal: the model, painted by the host before every
// wait, the printer echo of what is put on it, and the start at the cursor
// wherever the shell left it.
class ScreenOutput final : public ConsoleOutput {
 public:
  ScreenOutput(TerminalScreen& host, Printer& printer, ScreenModel& screen, ConsoleState& state);

  void clear() override;
  void item(std::string_view text) override;
  void lineEnd() override;
  void direct(std::string_view text) override;
  void entry(std::string_view line) override;
  int column() const override { return screen_.column(); }
  void swatch(int column, int width, std::uint32_t rgb) override;
  void legend(bool shown) override;
  void flush() override;
  void repaint() override;
  void handBack() override;

  // Output that comes before the first clear starts at the cursor: the
  // terminal is asked where that is only once such output is to be shown,
  // so output a clear wipes first asks nothing.
  void beginOutput();
  // Characters written on the screen outside the items: to the printer
  // while the echo is on, and never later.
  void echoWritten(std::string_view chars);

 private:
  enum class Start : std::uint8_t { kUnknown, kDeferred, kKnown };
  enum class Pending : std::uint8_t { kItem, kLineEnd, kChars };
  static constexpr std::size_t kMostPending = ScreenModel::kRows * ScreenModel::kColumns;

  void beforeStart(Pending kind, std::string_view text);
  void echo(std::string_view text);

  TerminalScreen& host_;
  Printer& printer_;
  ScreenModel& screen_;
  ConsoleState& state_;
  Start start_ = Start::kUnknown;
  std::vector<std::pair<Pending, std::string>> pending_;
  std::size_t pendingSize_ = 0;
  bool handedBack_ = false;
};

}  // namespace kromatik
