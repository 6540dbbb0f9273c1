#include "host/vt/cursor_session.h"

namespace kromatik {

namespace {
constexpr const char* kQuestions = "\x1bP$q q\x1b\\\x1b]12;?\x07\x1b[c";
constexpr const char* kLightGrey = "\x1b]12;#aaaaaa\x07";  // the console's cursor
constexpr const char* kConfiguredColour = "\x1b]112\x07";
}  // namespace

void CursorSession::shape(std::string& out, CursorShape shape) {
  // Asked before anything changes, so the answers are the user's own.
  if (!asked_ && mayAsk_) {
    out += kQuestions;
    asked_ = true;
  }
  // A black cursor would vanish on the black screen. Where only an answer
  // says the colour can be set, it is set as that answer comes.
  if (!colourSet_ && colourSettable()) {
    out += kLightGrey;
    colourSet_ = true;
  }
  if (shown_ == shape && shapeSent_) return;
  shown_ = shape;
  shapeSent_ = styleSettable();
  if (!shapeSent_) return;
  const bool half = shape == CursorShape::kHalfBlock;
  out += linuxConsole_ ? (half ? "\x1b[?4c" : "\x1b[?2c") : (half ? "\x1b[1 q" : "\x1b[3 q");
}

std::string CursorSession::restore() const {
  std::string out;
  if (shapeSent_) out += linuxConsole_ ? "\x1b[?0c" : "\x1b[" + std::to_string(userStyle_.value_or(0)) + " q";
  if (colourSet_) out += userColour_ ? "\x1b]12;" + *userColour_ + "\x07" : kConfiguredColour;
  return out;
}

void CursorSession::handedBack() {
  shown_.reset();
  shapeSent_ = false;
  colourSet_ = false;
}

}  // namespace kromatik
