/*
 * Passes the painter's byte strings to the port, and asks the port for the terminal's size and
 * cursor. The painter keeps the record of what the terminal shows, so bytes written around it, as
 * when text is lifted, must be followed by forgetting that record.
 */
#include "host/vt/vt_screen.h"

#include <algorithm>

namespace kromatik {

VtScreen::VtScreen(TerminalTraits traits, Port& port) : port_(port), painter_(traits) {
  const ScreenSize size = port_.screenSize();
  painter_.resize(size.rows, size.columns);
}

void VtScreen::show(const ScreenModel& model, bool cursorVisible, CursorShape shape) {
  const std::string bytes = painter_.paint(model, cursorVisible, shape);
  if (!bytes.empty()) port_.write(bytes);
}

void VtScreen::forget() {
  const ScreenSize size = port_.screenSize();
  painter_.resize(size.rows, size.columns);
}

CursorPosition VtScreen::startPosition() {
  const ScreenSize size = port_.screenSize();
  // With no answer the last row is assumed, which counts as the cursor's row in the lift below.
  CursorPosition at = port_.askCursor().value_or(CursorPosition{size.rows, 1});
  if (at.row > ScreenModel::kRows) {
    // A taller terminal: move its text up so the cursor's row is row 25.
    std::string lift = "\x1b[" + std::to_string(size.rows) + ";1H";
    // On the last row each line feed scrolls the screen up by one: with 50 rows and the cursor on
    // row 40, 15 of them bring its text to row 25.
    lift.append(static_cast<std::size_t>(std::min(at.row, size.rows) - ScreenModel::kRows), '\n');
    port_.write(lift);
    painter_.forget();
    at.row = ScreenModel::kRows;
  }
  at.row = std::max(at.row, 1);
  at.column = std::clamp(at.column, 1, ScreenModel::kColumns);
  return at;
}

void VtScreen::takeReply(const TerminalReply& reply) {
  switch (reply.kind) {
    case TerminalReply::Kind::kCursorStyle: painter_.setUserCursorStyle(reply.style); break;
    case TerminalReply::Kind::kCursorColour: painter_.setUserCursorColour(reply.colour); break;
    case TerminalReply::Kind::kCursorPosition: break;  // came too late to be of use
    case TerminalReply::Kind::kDeviceAttributes: painter_.answersEnded(); break;
  }
}

void VtScreen::handBack(const ScreenModel& model) { port_.write(painter_.finish(model)); }

}  // namespace kromatik
