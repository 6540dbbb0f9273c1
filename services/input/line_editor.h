// The line editor as a state machine fed one key at a time. It edits the
// line and, when given a screen, keeps the line's echo on it: after every
// change the line is written again from the first changed position, with
// blanks over cells it no longer covers, and the cursor at the edit
// position. Without a screen (output redirected) it only edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/key.h"
#include "core/screen_model.h"
#include "core/text.h"

namespace kromatik {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Action : std::uint8_t { kNone, kAccept, kBreak, kToggleLegend };
  struct Outcome {
    Action action = Action::kNone;
    bool bell = false;
  };

  // The characters the editor writes on the screen, as it writes them (the
  // printer echo follows them); cursor moves are none.
  using Written = std::function<void(std::string_view chars)>;

  // Starts an empty entry at the screen's cursor (on the next row when the
  // cursor is past the right edge).
  explicit LineEditor(ScreenModel* screen, Written written = {});

  // True for a key that puts a character into the line; such keys may be
  // gathered and put in together with insert. Every printable code does,
  // Ctrl+Backspace (127) among them, and of the controls Ctrl+A, D, O, P,
  // Q, S and V to Z. Asked of every key of a paste: inline.
  static bool isTyped(const Key& key) {
    constexpr std::uint32_t kLiteralControls = 1u << 1 | 1u << 4 | 1u << 15 | 1u << 16 | 1u << 17 | 1u << 19 |
                                               1u << 22 | 1u << 23 | 1u << 24 | 1u << 25 | 1u << 26;
    return key.kind == Key::Kind::kChar && (key.code >= 32 || (kLiteralControls >> key.code & 1u) != 0);
  }
  // Puts typed characters in at the edit position as one change; refused
  // whole (with the bell) when the line would grow beyond 255 characters.
  Outcome insert(std::string_view chars);
  Outcome feed(const Key& key);
  static bool isBackspace(const Key& key) { return key.isChar(8); }
  // That many Backspaces as one change, drawn once: the line and the screen
  // end as after each in turn.
  void backspaces(std::size_t count);
  // The edit position to the end of the line, the cursor after the text.
  void moveToEnd();
  // Between the two, changes are only noted, and then drawn at once: the
  // screen ends as after drawing each in turn (a paste that types and
  // erases by turns costs one redraw). The printer echo, which takes each
  // redraw, is not held.
  void holdDrawing() { holding_ = true; }
  void drawHeld();

  const Text& line() const { return line_; }
  std::size_t position() const { return position_; }
  bool insertMode() const { return insertMode_; }

 private:
  Outcome feedChar(std::uint8_t code);
  Outcome feedExtended(std::uint8_t scan);
  void moveTo(std::size_t position);
  void wordLeft();
  void wordRight();
  void erase(std::size_t from, std::size_t count);
  void redrawFrom(std::size_t from, std::size_t oldLength);
  void placeCursor();
  void cursorAt(std::size_t index);
  void followScrolls();
  void write(std::string_view chars);

  ScreenModel* screen_;
  Written written_;
  Text line_;
  std::size_t position_ = 0;
  bool insertMode_ = false;
  long startRow_ = 1;
  int startColumn_ = 1;
  // While drawing is held: the first index to redraw, and the furthest any
  // change would have drawn to.
  static constexpr std::size_t kNothingHeld = static_cast<std::size_t>(-1);
  bool holding_ = false;
  std::size_t heldFrom_ = kNothingHeld, heldTo_ = 0;
  std::uint64_t scrollsSeen_ = 0;
};

}  // namespace kromatik
