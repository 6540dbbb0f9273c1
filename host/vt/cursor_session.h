// The cursor's look over a session, apart from the frame diff: the shape
// the program gives it, and what the user had before, asked for once
// (DECRQSS for the style, OSC 12 ? for the colour) and given back at the
// end (DECSCUSR N and OSC 12, or DECSCUSR 0 and OSC 112 where no answer
// came). The questions end with the primary device attributes (DA, CSI c),
// which every terminal answers in order: its answer means the others have
// come or never will, and an answer after it was asked by no one. The style
// and the colour are set only where the terminal's entry says they can be,
// or once the terminal has answered the question about them. The Linux
// console has its own shape codes and no questions; a terminal whose
// answers would not reach the program is asked none, and its cursor is
// left as the user had it.
#pragma once

#include <optional>
#include <string>

#include "core/terminal_traits.h"

namespace kromatik {

class CursorSession {
 public:
  explicit CursorSession(const TerminalTraits& traits)
      : linuxConsole_(traits.linuxConsole),
        mayAsk_(traits.asksCursor && !traits.linuxConsole),
        describedStyle_(traits.cursorStyle),
        describedColour_(traits.cursorColour) {}

  // Appends what shows the cursor in this shape, if anything changes: the
  // first time the questions and the program's light grey too.
  void shape(std::string& out, CursorShape shape);
  // What gives the user's cursor back, where the program changed it.
  std::string restore() const;
  // After the hand-back: the program's shape is gone; the answers stay.
  void handedBack();

  // The answers, taken while they are awaited, the first of each kind.
  void setUserStyle(int style) {
    if (awaitingReplies() && !userStyle_) userStyle_ = style;
  }
  void setUserColour(std::string colour) {
    if (awaitingReplies() && !userColour_) userColour_ = std::move(colour);
  }
  // The device attributes came: every answer is in.
  void answersEnded() { answersEnded_ = asked_; }
  // Asked, and the answers are not all in yet.
  bool awaitingReplies() const { return asked_ && !answersEnded_; }

 private:
  // Only where the user's own can be learnt (or, the Linux console, there
  // is no such thing to learn): a terminal that is asked nothing (standard
  // input not the terminal, whose answers would not reach the program)
  // keeps the style and colour the user gave it.
  bool styleSettable() const { return linuxConsole_ || (mayAsk_ && describedStyle_) || userStyle_.has_value(); }
  bool colourSettable() const { return !linuxConsole_ && ((mayAsk_ && describedColour_) || userColour_.has_value()); }

  bool linuxConsole_;
  bool mayAsk_;
  bool describedStyle_, describedColour_;
  std::optional<CursorShape> shown_;  // the shape the program wants
  bool shapeSent_ = false;            // the terminal shows shown_
  bool asked_ = false;
  bool answersEnded_ = false;
  bool colourSet_ = false;
  std::optional<int> userStyle_;
  std::optional<std::string> userColour_;
};

}  // namespace kromatik
