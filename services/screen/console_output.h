// Where the console's text goes: the screen of a terminal, or standard
// output when that is redirected. Each form keeps its own place and rules;
// the console picks one at the start and never asks again.
#pragma once

#include <cstdint>
#include <string_view>

namespace kromatik {

// Text outside the item rule, cut where "\r\n" ends a line: the runs of
// characters between line ends, and each line end, in order.
template <class Chars, class LineEnd>
void splitAtLineEnds(std::string_view text, Chars chars, LineEnd lineEnd) {
  for (std::size_t end = text.find("\r\n"); end != std::string_view::npos; end = text.find("\r\n")) {
    if (end > 0) chars(text.substr(0, end));
    lineEnd();
    text.remove_prefix(end + 2);
  }
  if (!text.empty()) chars(text);
}

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;

  virtual void clear() = 0;
  // One item by the item rule: on the next line when it does not fit.
  virtual void item(std::string_view text) = 0;
  virtual void lineEnd() = 0;
  // Text outside the item rule, where the output stands; "\r\n" ends a line.
  virtual void direct(std::string_view text) = 0;
  // An accepted entry, which the line editor did not already show here.
  virtual void entry(std::string_view line) = 0;
  virtual int column() const = 0;
  // Only the screen shows these.
  virtual void swatch(int column, int width, std::uint32_t rgb) = 0;
  virtual void legend(bool shown) = 0;

  // Up to date: before every wait and at the end.
  virtual void flush() = 0;
  // Everything again (a resize, or a continue after a stop).
  virtual void repaint() = 0;
  // The output handed back, with its last screen left standing.
  virtual void handBack() = 0;
};

}  // namespace kromatik
