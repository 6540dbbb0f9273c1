#include "services/input/line_input.h"

#include <utility>

#include "core/service_failure.h"
#include "services/input/field_rules.h"

namespace kromatik {

Text LineInput::inputLine(std::string_view prompt, LineOptions options) {
  for (;;) {
    console_.printText(prompt);
    if (options.questionMark) console_.printText("? ");
    const Text line = editLine();
    if (!options.keepOnLine) console_.newLine();
    if (auto field = fieldOf(line)) return *field;
    console_.newLine();
    console_.printText("Redo from start");
    console_.newLine();
  }
}

Text LineInput::editLine() {
  console_.beginOutput();
  LineEditor editor(console_.outputRedirected() ? nullptr : &console_.screen(),
                    [this](std::string_view chars) { console_.echoToPrinter(chars); });
  // Made once, not at every key of a paste.
  const std::function<void()> toEnd = [&editor, this] {
    editor.moveToEnd();
    leaveEntry(editor);
  };
  for (;;) {
    const Key key = nextKey(editor, toEnd);
    const auto edits = [](const Key& k) { return LineEditor::isTyped(k) || LineEditor::isBackspace(k); };
    if (edits(key) && !keyboard_.redirected() && !console_.printerEcho()) {
      // Characters and Backspaces in a burst (a paste that types and
      // erases) are put in as they would be one group at a time, and drawn
      // once; the printer echo, which takes each redraw, gets them one
      // group at a time below.
      std::string run(1, static_cast<char>(key.code));
      keyboard_.popRun(run, kRunLimit, edits);
      editor.holdDrawing();
      for (std::string_view rest = run; !rest.empty();) {
        const bool erasing = rest.front() == '\b';
        std::size_t n = 0;
        while (n < rest.size() && (rest[n] == '\b') == erasing && (erasing || n < kGroupLimit)) ++n;
        if (erasing)
          editor.backspaces(n);
        else
          perform(editor, editor.insert(rest.substr(0, n)));
        rest.remove_prefix(n);
      }
      editor.drawHeld();
      continue;
    }
    if (!LineEditor::isTyped(key)) {
      const LineEditor::Outcome outcome = editor.feed(key);
      perform(editor, outcome);
      if (outcome.action == LineEditor::Action::kAccept) {
        leaveEntry(editor);
        return editor.line();
      }
      continue;
    }
    // Characters typed ahead go into the line together, with one redraw.
    std::string group(1, static_cast<char>(key.code));
    if (keyboard_.redirected()) {
      while (group.size() < kGroupLimit) {
        const std::optional<Key> more = nextTypedKey();
        if (!more) break;
        group += static_cast<char>(more->code);
      }
    } else {
      keyboard_.popRun(group, kGroupLimit - group.size(), [](const Key& k) { return LineEditor::isTyped(k); });
    }
    perform(editor, editor.insert(group));
  }
}

void LineInput::perform(LineEditor& editor, LineEditor::Outcome outcome) {
  if (outcome.bell) console_.bell();
  switch (outcome.action) {
    case LineEditor::Action::kBreak:
      editor.moveToEnd();
      leaveEntry(editor);
      breaks_.breakSequence();  // does not return
      break;
    case LineEditor::Action::kToggleLegend:
      console_.showLegend(!console_.legendShown());
      break;
    default:
      break;
  }
}

// The entry ends here, accepted or broken off: the cursor is hidden again,
// and redirected output gets the text it did not see typed.
void LineInput::leaveEntry(const LineEditor& editor) {
  console_.setCursor(false, CursorShape::kUnderline);
  console_.echoEntry(editor.line());
}

Key LineInput::keyFromByte(std::uint8_t byte) const {
  if (byte == 0) return Key::extended(scan::kCtrl2);
  // A line feed alone ends a line too; after a carriage return it is the
  // second half of a CR LF line end and does nothing.
  if (byte == 10 && !keyboard_.followsReturn()) return Key::character(13);
  return Key::character(byte);
}

// The next byte of redirected input for the group being gathered, if it
// types a character; another key is held for later.
std::optional<Key> LineInput::nextTypedKey() {
  if (!held_) {
    const std::optional<std::uint8_t> byte = keyboard_.readByte();
    if (!byte) return std::nullopt;
    held_ = keyFromByte(*byte);
  }
  if (!LineEditor::isTyped(*held_)) return std::nullopt;
  return std::exchange(held_, std::nullopt);
}

Key LineInput::nextKey(LineEditor& editor, const std::function<void()>& toEnd) {
  for (;;) {
    if (held_) return *std::exchange(held_, std::nullopt);
    // The keys of one read are taken without a check between them: what
    // they asked for was seen as they were read, and a signal that came
    // meanwhile is seen at the next read, when they are used up.
    if (!keyboard_.keysReady()) breaks_.checkBreakInEntry(toEnd);
    console_.setCursor(true, editor.insertMode() ? CursorShape::kHalfBlock : CursorShape::kUnderline);
    if (keyboard_.redirected()) {
      console_.flush();
      if (const std::optional<std::uint8_t> byte = keyboard_.readByte()) return keyFromByte(*byte);
      if (keyboard_.ended()) {
        toEnd();
        throw ServiceFailure(kInputPastEnd, Operation::kLineInput);
      }
      continue;
    }
    if (std::optional<Key> key = keyboard_.popKey()) return *key;
    console_.flush();
    keyboard_.waitForInput();
  }
}

}  // namespace kromatik
