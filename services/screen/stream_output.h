#pragma once

#include <string>

#include "host/host_terminal.h"
#include "services/screen/console_output.h"

namespace kromatik {

// Redirected standard output: the printed text as lines ending in CR LF,
// with its own column for the item rule, and never a control byte: codes
// outside printable ASCII are written as their glyphs.
class StreamOutput final : public ConsoleOutput {
 public:
  // Codes outside printable ASCII are written as UTF-8 glyphs where utf8.
  StreamOutput(TerminalStream& stream, bool utf8) : stream_(stream), utf8_(utf8) {}

  void clear() override {}
  void item(std::string_view text) override;
  void lineEnd() override;
  void direct(std::string_view text) override;
  void entry(std::string_view line) override { chars(line); }
  int column() const override { return column_; }
  void swatch(int, int, std::uint32_t) override {}
  void legend(bool) override {}
  void flush() override;
  void repaint() override { flush(); }
  // The output ends on a line of its own, so the shell's prompt does too.
  void handBack() override {
    if (column_ != 1) lineEnd();
    flush();
  }

 private:
  static constexpr int kMostColumn = 255;
  void chars(std::string_view text);

  TerminalStream& stream_;
  bool utf8_;
  std::string pending_;
  int column_ = 1;  // since the last line end
};

}  // namespace kromatik
