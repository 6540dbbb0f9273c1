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
  // A break taken inside a line entry: ends the program.
  [[noreturn]] virtual void breakSequence() = 0;
};

}  // namespace kromatik
