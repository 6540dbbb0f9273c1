// inputLine: a prompt, one line typed and edited on the console, and the
// one field taken from it. A line that holds no single field is refused with
// "Redo from start" and asked for again, inside the call.
#pragma once

#include <optional>
#include <string_view>

#include "services/screen/console.h"
#include "services/input/keyboard.h"
#include "services/input/line_editor.h"
#include "services/frame/program_frame.h"
#include "core/text.h"

namespace kromatik {

class LineInput {
 public:
  static constexpr std::size_t kGroupLimit = 16;

  LineInput(Console& console, Keyboard& keyboard, ProgramFrame& frame)
      : console_(console), keyboard_(keyboard), frame_(frame) {}

  // Returns only with an accepted field. Ends the program on a break;
  // raises failure 62 when redirected input ends inside the line.
  Text inputLine(std::string_view prompt, bool questionMark, bool keepOnLine);

 private:
  Text editLine();
  Key nextKey(LineEditor& editor);
  std::optional<Key> nextTypedKey();
  Key keyFromByte(std::uint8_t byte) const;
  void act(LineEditor& editor, LineEditor::Outcome outcome);
  void leaveEntry(const LineEditor& editor);

  Console& console_;
  Keyboard& keyboard_;
  ProgramFrame& frame_;
  std::optional<Key> held_;  // read from redirected input, not yet handled
};

}  // namespace kromatik
