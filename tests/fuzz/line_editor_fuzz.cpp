// Arbitrary key sequences through the line editor and the field rules: the
// line never passes 255 characters, the edit position stays inside it, the
// cursor stays on the screen (past the last column only on the window's
// last row, where a full row scrolls nothing until the next character) and
// the field is never longer than the line.
#include <cstdlib>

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
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    const Key key = data[i] & 1 ? Key::extended(data[i + 1]) : Key::character(data[i + 1]);
    if ((data[i] & 6) == 6 && LineEditor::isTyped(key)) {
      editor.insert(std::string(1 + data[i] % 20, static_cast<char>(key.code)));
    } else {
      editor.feed(key);
    }
    if (editor.line().size() > LineEditor::kMaxLength) std::abort();
    if (editor.position() > editor.line().size()) std::abort();
    if (screen.row() < 1 || screen.row() > ScreenModel::kWindowBottom) std::abort();
    if (screen.column() < 1 || screen.column() > ScreenModel::kColumns + 1) std::abort();
    if (screen.column() > ScreenModel::kColumns && screen.row() != ScreenModel::kWindowBottom &&
        editor.position() != editor.line().size())
      std::abort();
  }
  if (const auto field = fieldOf(editor.line()); field && field->size() > editor.line().size()) std::abort();
  return 0;
}
