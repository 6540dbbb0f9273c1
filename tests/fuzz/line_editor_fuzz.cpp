// Arbitrary key sequences through the line editor and the field rules: the
// line never passes 255 characters, the edit position stays inside it, the
// cursor stays on the screen (past the last column only on the window's
// last row, where a full row scrolls nothing until the next character) and
// the field is never longer than the line. Beside it, a second editor gets
// the same keys with its drawing held over each run of typed groups and
// Backspaces: after every run its line, cursor and screen are the first's.
#include <cstdlib>
#include <cstring>

#include "services/input/field_rules.h"
#include "services/input/line_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  if (size < 2) return 0;
  ScreenModel screen;
  screen.clear();
  // An entry starts in the window (rows 1 to 24), possibly past the edge.
  screen.placeCursor(1 + data[0] % 24, 1 + data[1] % 81);
  LineEditor editor(&screen);
  ScreenModel heldScreen = screen;
  LineEditor held(&heldScreen);
  bool holding = false;
  const auto same = [&] {
    if (held.line() != editor.line() || held.position() != editor.position()) return false;
    if (heldScreen.row() != screen.row() || heldScreen.column() != screen.column()) return false;
    if (heldScreen.scrollCount() != screen.scrollCount()) return false;
    for (int r = 1; r <= ScreenModel::kRows; ++r)
      for (int c = 1; c <= ScreenModel::kColumns; ++c)
        if (std::memcmp(&heldScreen.at(r, c), &screen.at(r, c), sizeof(Cell)) != 0) return false;
    return true;
  };
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    const Key key = data[i] & 1 ? Key::extended(data[i + 1]) : Key::character(data[i + 1]);
    const bool group = (data[i] & 6) == 6 && LineEditor::isTyped(key);
    const bool backspaces = (data[i] & 6) == 4 && !(data[i] & 1);
    if (group || backspaces) {
      if (!holding) held.holdDrawing();
      holding = true;
    } else if (holding) {
      held.drawHeld();
      holding = false;
      if (!same()) std::abort();
    }
    if (group) {
      const std::string chars(1 + data[i] % 20, static_cast<char>(key.code));
      editor.insert(chars);
      held.insert(chars);
    } else if (backspaces) {
      editor.backspaces(1 + data[i + 1] % 40);
      held.backspaces(1 + data[i + 1] % 40);
    } else {
      editor.feed(key);
      held.feed(key);
    }
    if (editor.line().size() > LineEditor::kMaxLength) std::abort();
    if (editor.position() > editor.line().size()) std::abort();
    if (screen.row() < 1 || screen.row() > ScreenModel::kWindowBottom) std::abort();
    if (screen.column() < 1 || screen.column() > ScreenModel::kColumns + 1) std::abort();
    if (screen.column() > ScreenModel::kColumns && screen.row() != ScreenModel::kWindowBottom &&
        editor.position() != editor.line().size())
      std::abort();
  }
  if (holding) held.drawHeld();
  if (!same()) std::abort();
  if (const auto field = fieldOf(editor.line()); field && field->size() > editor.line().size()) std::abort();
  return 0;
}
