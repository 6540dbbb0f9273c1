// What line input needs of the program frame: the requests acted on
// between keys, and the break taken inside an entry. The frame implements
// it, so input never depends on the frame above it.
#pragma once

#include <functional>

namespace kromatik {

class BreakCheck {
 public:
  virtual ~BreakCheck() = default;
  // Acts on the pending requests; on a break runs beforeBreak, then ends
  // the program and does not return.
  virtual void checkBreak(const std::function<void()>& beforeBreak) = 0;
  // The same while a line is entered: nothing but the break acts then (and
  // what the terminal itself does: a hang-up, a stop, a resize). A pause or
  // a printer echo asked for meanwhile waits for the checkBreak after the
  // entry.
  virtual void checkBreakInEntry(const std::function<void()>& beforeBreak) = 0;
  // A break taken inside a line entry: ends the program.
  [[noreturn]] virtual void breakSequence() = 0;
};

}  // namespace kromatik
