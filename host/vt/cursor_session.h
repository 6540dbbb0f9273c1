// The cursor's look over a session, apart from the frame diff: the shape
// the program gives it, and what the user had before, asked for once
// (DECRQSS for the style, OSC 12 ? for the colour) and given back at the
// end (DECSCUSR N and OSC 12, or DECSCUSR 0 and OSC 112 where no answer
// came). The Linux console has its own shape codes and no questions.
#pragma once

#include <optional>
#include <string>

#include "core/terminal_traits.h"

namespace kromatik {

class CursorSession {
 public:
  explicit CursorSession(bool linuxConsole) : linuxConsole_(linuxConsole) {}

  // Appends what shows the cursor in this shape, if anything changes: the
  // first time the questions and the program's light grey too.
  void shape(std::string& out, CursorShape shape);
  // What gives the user's cursor back, where the program changed it.
  std::string restore() const;
  // After the hand-back: the program's shape is gone; the answers stay.
  void handedBack();

  void setUserStyle(int style) { userStyle_ = style; }
  void setUserColour(std::string colour) { userColour_ = std::move(colour); }
  // Asked, and not every answer came yet.
  bool awaitingReplies() const { return asked_ && (!userStyle_ || !userColour_); }

 private:
  bool linuxConsole_;
  std::optional<CursorShape> shown_;  // the shape the program gave it
  bool asked_ = false;
  bool colourSet_ = false;
  std::optional<int> userStyle_;
  std::optional<std::string> userColour_;
};

}  // namespace kromatik
