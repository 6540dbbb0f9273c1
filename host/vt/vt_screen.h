// The screen of a VT terminal, for every host that speaks VT: paints the
// model through the TerminalPainter onto a byte sink, moves a taller
// terminal's text up for output that starts at the cursor, and knows what a
// sudden end must send to give the terminal back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/screen_model.h"
#include "core/terminal_traits.h"
#include "host/vt/key_decoder.h"
#include "host/vt/terminal_painter.h"

namespace kromatik {

class VtScreen {
 public:
  // What the screen needs of the terminal it writes to.
  class Port {
   public:
    virtual ~Port() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual ScreenSize screenSize() = 0;
    // Where the cursor is; nothing when the terminal does not answer.
    virtual std::optional<CursorPosition> askCursor() = 0;
  };

  VtScreen(TerminalTraits traits, Port& port);

  void show(const ScreenModel& model, bool cursorVisible, CursorShape shape);
  void forget();
  CursorPosition startPosition();
  void handBack(const ScreenModel& model);
  // The terminal answered a question about its cursor.
  void takeReply(const TerminalReply& reply);
  bool awaitingReplies() const { return painter_.awaitingReplies(); }
  std::string emergencyRestore() const { return painter_.emergencyRestore(); }

 private:
  Port& port_;
  TerminalPainter painter_;
};

}  // namespace kromatik
