/*
 * Edits one line of input key by key and mirrors it on the screen when there is one. feed passes a
 * key to feedChar or feedExtended, which change line_ and position_ and return an action for the
 * caller and whether to ring the bell. Changes of text go through redrawFrom, which rewrites the
 * line from the first changed cell and blanks what a shorter line leaves behind. startRow_ and
 * startColumn_ anchor the line on the screen, so they have to follow its scrolling before a cell
 * is computed.
 */
#include "services/input/line_editor.h"

#include <algorithm>
#include <utility>

namespace kromatik {

namespace {

constexpr std::uint8_t kEnter = 13, kBackspace = 8, kTab = 9, kEsc = 27;
// The control keys of the editor, by the character each sends.
constexpr std::uint8_t kCtrlB = 2, kCtrlC = 3, kCtrlE = 5, kCtrlF = 6, kCtrlG = 7, kCtrlK = 11, kCtrlL = 12,
                       kCtrlN = 14, kCtrlR = 18, kCtrlT = 20, kCtrlU = 21, kCtrlBackslash = 28,
                       kCtrlRightBracket = 29, kCtrlCaret = 30, kCtrlUnderscore = 31;

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isFunctionKey(std::uint8_t scan) {
  return (scan >= scan::kF1 && scan <= scan::kF10) || scan == scan::kF11 || scan == scan::kF12;
}

// Extended keys that only sound the bell.
bool ringsOnly(std::uint8_t scan) {
  switch (scan) {
    case scan::kUp: case scan::kDown: case scan::kPageUp: case scan::kPageDown:
    case scan::kCtrlHome: case scan::kCtrlPageUp: case scan::kCtrlPageDown:
    case scan::kShiftTab: case scan::kCtrl2: case scan::kCtrlPrtSc:
    case scan::kAltMinus: case scan::kAltEquals:
      return true;
    default:
      break;
  }
  const bool altLetter = (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
  const bool altDigit = scan >= scan::kAlt1 && scan <= scan::kAlt1 + 9;
  const bool modifiedF = (scan >= scan::kShiftF1 && scan <= scan::kAltF1 + 9) ||
                         (scan >= scan::kShiftF11 && scan <= scan::kAltF11 + 1);
  return altLetter || altDigit || modifiedF;
}

}  // namespace

LineEditor::LineEditor(ScreenModel* screen, Written written) : screen_(screen), written_(std::move(written)) {
  // Without a screen the editor still keeps the line; redrawFrom and placeCursor return early for
  // the same reason.
  if (!screen_) return;
  // A column past the edge is no real cell, so the line starts on the next row. That step may
  // scroll, which is why the scroll count is read after it.
  if (screen_->column() > ScreenModel::kColumns) screen_->newLine();
  scrollsSeen_ = screen_->scrollCount();
  startRow_ = screen_->row();
  startColumn_ = screen_->column();
}

LineEditor::Outcome LineEditor::insert(std::string_view chars) {
  // Overwriting lengthens the line only by what runs past its end. With 10 characters, position 8
  // and 4 new ones, the length becomes 12, against 14 in insert mode.
  const std::size_t length = insertMode_ ? line_.size() + chars.size()
                                         : std::max(line_.size(), position_ + chars.size());
  // Text that would not fit is refused whole, with the bell, and the line stays as it was.
  if (length > kMaxLength) return {Action::kNone, true};
  const std::size_t oldLength = line_.size();
  if (insertMode_)
    line_.insert(position_, chars);
  else
    line_.replace(position_, std::min(chars.size(), line_.size() - position_), chars);
  // The redraw starts at the old position, while the cursor ends up at the new one.
  const std::size_t from = position_;
  position_ += chars.size();
  redrawFrom(from, oldLength);
  return {};
}

LineEditor::Outcome LineEditor::feed(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kChar: return feedChar(key.code);
    case Key::Kind::kExtended: return feedExtended(key.code);
    case Key::Kind::kBreak: return {Action::kBreak, false};
    case Key::Kind::kNoCode: return {Action::kNone, true};
    default: return {};
  }
}

LineEditor::Outcome LineEditor::feedChar(std::uint8_t code) {
  if (isTyped(Key::character(code))) return insert(std::string(1, static_cast<char>(code)));
  switch (code) {
    case kEnter: return {Action::kAccept, false};
    case kBackspace:
      if (position_ > 0) {
        moveTo(position_ - 1);
        erase(position_, 1);
      } else if (!line_.empty()) {
        // At the line's start Backspace takes the first character instead.
        erase(0, 1);
      }
      return {};
    case kTab: {
      // Fills up to the next multiple of 8: position 3 gives 5 blanks, position 8 gives 8. Outside
      // insert mode they overwrite the characters they pass.
      const std::size_t blanks = 8 - position_ % 8;
      return insert(std::string(blanks, ' '));
    }
    case kCtrlC: return {Action::kBreak, false};
    case kCtrlT: return {Action::kToggleLegend, false};
    case kCtrlG: case kCtrlL: case kCtrlCaret: case kCtrlUnderscore: return {Action::kNone, true};
    default: break;
  }
  // The remaining keys switch insert mode off before they act.
  insertMode_ = code == kCtrlR ? !insertMode_ : false;
  switch (code) {
    case kCtrlRightBracket: if (position_ > 0) moveTo(position_ - 1); return {};
    case kCtrlBackslash: return feedExtended(scan::kRight);
    case kCtrlB: wordLeft(); return {};
    case kCtrlF: wordRight(); return {};
    case kCtrlK: moveTo(0); return {};
    case kCtrlN: moveTo(line_.size()); return {};
    case kCtrlE: erase(position_, line_.size() - position_); return {};
    case kEsc: case kCtrlU:
      // The position goes to 0 first because erase leaves it alone, and it must not lie beyond the
      // emptied line.
      moveTo(0);
      erase(0, line_.size());
      return {};
    default: return {};  // Ctrl+J, Ctrl+R
  }
}

LineEditor::Outcome LineEditor::feedExtended(std::uint8_t scan) {
  switch (scan) {
    case scan::kDelete:
      if (position_ < line_.size()) erase(position_, 1);
      return {};
    case scan::kInsert:
      insertMode_ = !insertMode_;
      return {};
    default: break;
  }
  if (isFunctionKey(scan)) return {};
  if (ringsOnly(scan)) return {Action::kNone, true};
  switch (scan) {
    case scan::kLeft: insertMode_ = false; if (position_ > 0) moveTo(position_ - 1); return {};
    case scan::kRight:
      insertMode_ = false;
      if (position_ < line_.size()) {
        moveTo(position_ + 1);
        return {};
      }
      // At the line's end Right lengthens the line by a blank, subject to the same length limit as
      // typing.
      return insert(" ");
    case scan::kCtrlLeft: insertMode_ = false; wordLeft(); return {};
    case scan::kCtrlRight: insertMode_ = false; wordRight(); return {};
    case scan::kHome: insertMode_ = false; moveTo(0); return {};
    case scan::kEnd: insertMode_ = false; moveTo(line_.size()); return {};
    case scan::kCtrlEnd: insertMode_ = false; erase(position_, line_.size() - position_); return {};
    default: return {};  // any other combination: ignored without the bell
  }
}

void LineEditor::wordLeft() {
  // Skips separators, then the word before them. In "ab  cd" position 6 goes to 4, and 4 goes to
  // 0.
  std::size_t i = position_;
  while (i > 0 && !isWordChar(line_[i - 1])) --i;
  while (i > 0 && isWordChar(line_[i - 1])) --i;
  moveTo(i);
}

void LineEditor::wordRight() {
  // Leaves the current word, then skips to the next one or the line's end: in "ab  cd" position 0
  // goes to 4.
  std::size_t i = position_;
  while (i < line_.size() && isWordChar(line_[i])) ++i;
  while (i < line_.size() && !isWordChar(line_[i])) ++i;
  moveTo(i);
}

void LineEditor::moveToEnd() { moveTo(line_.size()); }

void LineEditor::backspaces(std::size_t count) {
  // Those before the edit position take the characters before it; any more
  // take the characters after it, as a Backspace at the line's start does.
  const std::size_t before = std::min(count, position_);
  // With "ABCD", position 1 and a count of 3, one character goes before the position and two after
  // it, leaving "D" at position 0.
  const std::size_t after = std::min(count - before, line_.size() - position_);
  if (before + after == 0) return;
  const std::size_t oldLength = line_.size();
  position_ -= before;
  line_.erase(position_, before + after);
  redrawFrom(position_, oldLength);
}

void LineEditor::moveTo(std::size_t position) {
  // The position is not checked here; callers keep it between 0 and the line's length.
  position_ = position;
  placeCursor();
}

// Does not move position_, so a caller erasing text before it has to move it first.
void LineEditor::erase(std::size_t from, std::size_t count) {
  if (count == 0) return;
  const std::size_t oldLength = line_.size();
  line_.erase(from, count);
  redrawFrom(from, oldLength);
}

void LineEditor::followScrolls() {
  // Scrolling moves the line's start up, and the row can fall below 1 once the start has left the
  // top; hence the signed type.
  startRow_ -= static_cast<long>(screen_->scrollCount() - scrollsSeen_);
  scrollsSeen_ = screen_->scrollCount();
}

// Puts the screen's cursor on the cell of a line index; a cell below the
// window is reached by writing on from past the edge of the row above.
void LineEditor::cursorAt(std::size_t index) {
  followScrolls();
  // Counts cells from the left edge of the start row. If kColumns is 80, start column 70 and index
  // 15 give offset 84: one row down, column 5.
  const long offset = startColumn_ - 1 + static_cast<long>(index);
  const long row = startRow_ + offset / ScreenModel::kColumns;
  const int column = static_cast<int>(offset % ScreenModel::kColumns) + 1;
  if (row > ScreenModel::kWindowBottom) {
    screen_->placeCursor(ScreenModel::kWindowBottom, ScreenModel::kColumns + 1);
  } else if (column == 1 && row > 1 && index > 0) {
    screen_->placeCursor(static_cast<int>(row) - 1, ScreenModel::kColumns + 1);
  } else {
    screen_->placeCursor(static_cast<int>(std::max(row, 1L)), column);
  }
}

void LineEditor::redrawFrom(std::size_t from, std::size_t oldLength) {
  if (!screen_) return;
  if (holding_) {
    // While holding, changes merge into one range: the lowest changed index and the greatest
    // length seen, so drawHeld can cover them in one redraw.
    heldFrom_ = std::min(heldFrom_, from);
    heldTo_ = std::max({heldTo_, oldLength, line_.size()});
    return;
  }
  cursorAt(from);
  write(std::string_view(line_).substr(from));
  // Blanks cover the old tail: a line shortened from 10 to 7 characters gets three.
  if (oldLength > line_.size()) write(std::string(oldLength - line_.size(), ' '));
  placeCursor();
}

void LineEditor::write(std::string_view chars) {
  if (chars.empty()) return;
  screen_->writeChars(chars);
  // The callback gets the same characters as the screen, covering blanks included.
  if (written_) written_(chars);
}

void LineEditor::drawHeld() {
  // Holding has to be off first, or redrawFrom would merely record the range again.
  holding_ = false;
  // The line may have become shorter than heldFrom_ since, and substr throws for a start beyond
  // the end.
  if (heldFrom_ != kNothingHeld) redrawFrom(std::min(heldFrom_, line_.size()), heldTo_);
  heldFrom_ = kNothingHeld;
  heldTo_ = 0;
}

void LineEditor::placeCursor() {
  if (!screen_ || holding_) return;
  cursorAt(position_);
  // At the line's end after a full row the cursor stands past the right
  // edge, on every row alike: the next character, or Enter's line end,
  // moves it down one row. Inside the line it stands on the character at
  // the next row's start.
  if (screen_->column() > ScreenModel::kColumns && position_ < line_.size() &&
      screen_->row() < ScreenModel::kWindowBottom)
    screen_->newLine();
  followScrolls();
}

}  // namespace kromatik
