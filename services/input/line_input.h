// inputLine: a prompt, one line typed and edited on the console, and the
// one field taken from it. A line that holds no single field is refused with
// "Redo from start" and asked for again, inside the call.
#pragma once

#include <optional>
#include <string_view>

#include "services/screen/console.h"
#include "services/input/keyboard.h"
#include "services/input/line_editor.h"
#include "services/input/break_check.h"
#include "core/text.h"

namespace kromatik {

// How inputLine frames the entry.
struct LineOptions {
  bool questionMark = false;  // "? " after the prompt
  bool keepOnLine = false;    // no line end after the entry
};

class LineInput {
 public:
  static constexpr std::size_t kGroupLimit = 16;
  // The most keys of a burst edited before the screen is drawn.
  static constexpr std::size_t kRunLimit = 4096;

  LineInput(Console& console, Keyboard& keyboard, BreakCheck& breaks)
      : console_(console), keyboard_(keyboard), breaks_(breaks) {}

  // Returns only with an accepted field. Ends the program on a break;
  // raises failure 62 when redirected input ends inside the line.
  Text inputLine(std::string_view prompt, LineOptions options);

 private:
  Text editLine();
  // toEnd leaves the entry, before a break ends the program.
  Key nextKey(LineEditor& editor, const std::function<void()>& toEnd);
  std::optional<Key> nextTypedKey();
  Key keyFromByte(std::uint8_t byte) const;
  void perform(LineEditor& editor, LineEditor::Outcome outcome);
  void leaveEntry(const LineEditor& editor);

  Console& console_;
  Keyboard& keyboard_;
  BreakCheck& breaks_;
  std::optional<Key> held_;  // read from redirected input, not yet handled
};

}  // namespace kromatik
