#include "host/vt/terminal_painter.h"

#include <algorithm>
#include <cstring>

#include "core/decimal.h"
#include "core/glyphs.h"
#include "core/swatch_colour.h"

namespace kromatik {

namespace {

constexpr int kCursorForwardCost = 4;  // ESC [ n C for a short distance

// Counts and places are never negative.
void appendNumber(std::string& out, int n) { appendDecimal(out, static_cast<unsigned>(n)); }

int digitsOf(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// ESC [ n X, the count left out where it is 1.
int sequenceLength(int n) { return n == 1 ? 3 : 3 + digitsOf(n); }

void appendSequence(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) appendNumber(out, n);
  out += final;
}

}  // namespace

TerminalPainter::TerminalPainter(TerminalTraits traits) : traits_(traits), cursor_(traits) {}

void TerminalPainter::resize(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  forget();
}

void TerminalPainter::forget() {
  fillCells(shown_.data(), shown_.size(), Shown{});
  cursorRow_ = cursorColumn_ = 0;
  forgotten_ = true;
  started_ = false;
}

int TerminalPainter::visibleRows() const { return std::min(rows_, ScreenModel::kRows); }
int TerminalPainter::visibleColumns() const { return std::min(columns_, ScreenModel::kColumns); }

// Most rows of most paints are as the terminal shows them: one pass over
// the row says so, before any shift or stretch is looked for.
bool TerminalPainter::rowShown(const ScreenModel& model, int row) const {
  if (std::memcmp(&model.at(row, 1), &shown(row, 1), sizeof(Cell) * static_cast<std::size_t>(visibleColumns())) == 0)
    return true;  // equal to the byte: every cell as shown
  for (int c = 1; c <= visibleColumns(); ++c)
    if (mustSend(model, row, c)) return false;
  return true;
}

std::string TerminalPainter::paint(const ScreenModel& model, bool cursorVisible, CursorShape shape) {
  std::string out;
  out.reserve(1024);  // most screens' bytes, grown once at most
  if (!started_) {
    if (traits_.consoleColours) out += "\x1b[0;37;40m";  // else the terminal's own attributes
    out += traits_.keypadOn;
    keypadOn_ = !traits_.keypadOn.empty();
    started_ = true;
  }
  const auto scrolls = static_cast<int>(std::min<std::uint64_t>(model.scrollCount() - seenScrolls_, ScreenModel::kRows));
  const bool cleared = model.clearCount() != seenClears_;
  seenScrolls_ = model.scrollCount();
  seenClears_ = model.clearCount();
  bool painted = false;  // every row already brought up to date
  bool erased = false;   // the whole screen erased
  if (cleared || forgotten_) {
    // Each looked for only where it decides, and up to the first cell that
    // answers it.
    const auto unknown = [&] {
      for (int r = 1; r <= visibleRows(); ++r)
        for (int c = 1; c <= visibleColumns(); ++c)
          if (!shown(r, c).touched()) return true;
      return false;
    };
    const auto allTouched = [&] {
      for (int r = 1; r <= visibleRows(); ++r)
        for (int c = 1; c <= visibleColumns(); ++c)
          if (!model.touched(r, c)) return false;
      return true;
    };
    const bool forgotten = std::exchange(forgotten_, false);
    if ((cleared && unknown()) || (forgotten && allTouched())) {
      // After a resize an erase also clears what the terminal made of the
      // old picture; what is unknown must be erased anyway.
      eraseAll(out);
      erased = true;
    } else if (cleared) {
      paintOverKnown(out, model);
      painted = true;
    }
  }
  // After a clear the cells are repainted anyway; a scroll only saves bytes
  // when the old picture is still there to move.
  if (!cleared && scrolls > 0) scroll(out, scrolls);
  if (!painted)
    for (int r = 1; r <= visibleRows(); ++r) paintRow(out, model, r, !erased);
  if (cursorVisible) cursor_.shape(out, shape);
  setBackground(out, 0);
  placeCursor(out, model);
  if (cursorVisible != cursorVisible_ && traits_.cursorVisibility) {
    out += cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    cursorVisible_ = cursorVisible;
  }
  return out;
}

void TerminalPainter::eraseAll(std::string& out) {
  setBackground(out, 0);  // erasing fills with the current background
  out += "\x1b[H\x1b[2J";
  fillCells(shown_.data(), shown_.size(), erasedCell());
  cursorRow_ = cursorColumn_ = 1;
}

// What a cell the terminal erased shows: the console's blank, or, on a
// terminal that erases with its own background, nothing the console shows.
TerminalPainter::Shown TerminalPainter::erasedCell() const {
  return traits_.backgroundErase ? Cell::character(ScreenModel::kBlank) : Shown{};
}

// The cells that all turn blank down to the screen's end (a shorter screen
// over a longer one) go with one erase to the end of the screen, from the
// first of them on, not one a row: where an erase shows the console's
// background, and the terminal ends with the console, so nothing below it
// is touched. The erase is sent where the painting of the cells before it
// left the cursor. Only a new screen over a known picture turns many cells
// blank at once: it is looked for there. False where it is of no use.
bool TerminalPainter::paintErasingBelow(std::string& out, const ScreenModel& model) {
  if (!traits_.backgroundErase || rows_ > ScreenModel::kRows) return false;
  // Cells counted from 0 in reading order; the first from which all are
  // blanks, and whether any of them is not shown so yet.
  const int width = visibleColumns(), cells = visibleRows() * width;
  const auto rowOf = [&](int cell) { return 1 + cell / width; };
  const auto columnOf = [&](int cell) { return 1 + cell % width; };
  int first = cells;
  while (first > 0 && erasable(model, rowOf(first - 1), columnOf(first - 1))) --first;
  bool needed = false;
  for (int cell = first; cell < cells && !needed; ++cell) needed = mustSend(model, rowOf(cell), columnOf(cell));
  if (!needed) return false;
  for (int cell = first; cell < cells; ++cell) shown(rowOf(cell), columnOf(cell)) = Cell::character(ScreenModel::kBlank);
  const int row = rowOf(first), column = columnOf(first);
  for (int r = 1; r <= row; ++r) paintRow(out, model, r);
  advanceTo(out, model, row, column);
  setBackground(out, 0);
  out += "\x1b[J";
  return true;
}

void TerminalPainter::scroll(std::string& out, int count) {
  setBackground(out, 0);
  const int bottom = std::min(rows_, ScreenModel::kWindowBottom);
  count = std::min(count, bottom);
  out += "\x1b[1;";
  appendNumber(out, bottom);
  out += "r\x1b[";
  appendNumber(out, bottom);
  out += ";1H";
  out.append(static_cast<std::size_t>(count), '\n');
  out += "\x1b[r";
  const int cols = ScreenModel::kColumns;
  auto windowEnd = shown_.begin() + bottom * cols;
  std::copy(shown_.begin() + count * cols, windowEnd, shown_.begin());
  std::fill(windowEnd - count * cols, windowEnd, erasedCell());
  cursorRow_ = cursorColumn_ = 0;
}

// A row whose text moved right or left from a column on (a character put
// in or taken out of an entry) is cheaper with the terminal's own insert or
// delete of characters (ICH, DCH) and only the new characters written:
// whichever of that and rewriting costs less is sent. A row just erased
// holds no text to move: no shift is looked for there.
void TerminalPainter::paintRow(std::string& out, const ScreenModel& model, int row, bool mayShift) {
  if (rowShown(model, row)) return;
  const std::optional<Shift> shift = mayShift ? shiftIn(model, row) : std::nullopt;
  if (!shift) return paintCells(out, model, row);
  paintShiftedRow(out, model, row, *shift);
}

// The two ways are weighed apart from the common path, so that the stack
// they take is paged in only when a new screen comes over a known picture,
// or a row's text moved.

// A new screen over a known picture: the rows it keeps need no bytes.
// Whichever of erasing and repainting, or changing what differs, is shorter
// is sent.
void TerminalPainter::paintOverKnown(std::string& out, const ScreenModel& model) {
  TerminalPainter erasing = *this;
  std::string erased;
  erasing.eraseAll(erased);
  for (int r = 1; r <= visibleRows(); ++r) erasing.paintRow(erased, model, r, false);
  TerminalPainter below = *this;
  std::string belowErased;
  const bool erasesBelow = below.paintErasingBelow(belowErased, model);
  std::string kept;
  for (int r = 1; r <= visibleRows(); ++r) paintRow(kept, model, r);
  if (erasesBelow && belowErased.size() < std::min(kept.size(), erased.size())) {
    *this = below;
    out += belowErased;
  } else if (erased.size() < kept.size()) {
    *this = erasing;
    out += erased;
  } else {
    out += kept;
  }
}

// Painting one row changes only that row's record and the cursor and
// background: those are kept aside while the other way is tried.
TerminalPainter::RowState TerminalPainter::rowState(int row) const {
  RowState state{{}, cursorRow_, cursorColumn_, background_};
  std::copy_n(&shown(row, 1), ScreenModel::kColumns, state.cells.begin());
  return state;
}

void TerminalPainter::restoreRow(int row, const RowState& state) {
  std::copy(state.cells.begin(), state.cells.end(), &shown(row, 1));
  cursorRow_ = state.cursorRow;
  cursorColumn_ = state.cursorColumn;
  background_ = state.background;
}

void TerminalPainter::paintShiftedRow(std::string& out, const ScreenModel& model, int row, Shift shift) {
  const RowState before = rowState(row);
  std::string viaShift;
  applyShift(viaShift, row, shift);
  paintCells(viaShift, model, row);
  const std::size_t shiftCost = viaShift.size() + costToCursor(model, row);
  const RowState shifted = rowState(row);
  restoreRow(row, before);
  std::string rewritten;
  paintCells(rewritten, model, row);
  if (shiftCost < rewritten.size() + costToCursor(model, row)) {
    restoreRow(row, shifted);
    out += viaShift;
  } else {
    out += rewritten;
  }
}

// The smallest shift of the row's cells from its first change on that
// leaves them as the model has them: +k when k cells came in, -k when k went
// out. Only where the row is the terminal's whole width and holds no swatch,
// so that nothing beyond the screen or coloured moves.
std::optional<TerminalPainter::Shift> TerminalPainter::shiftIn(const ScreenModel& model, int row) const {
  constexpr int kLongestShift = 8;
  const int width = visibleColumns();
  if (width != columns_ || !traits_.insertDelete) return std::nullopt;
  int first = 0;
  for (int c = 1; c <= width; ++c) {
    if (model.swatch(row, c) || shown(row, c).swatch() || !shown(row, c).touched()) return std::nullopt;
    if (!first && mustSend(model, row, c)) first = c;
  }
  if (!first || first == width) return std::nullopt;
  // Moving blanks gains nothing: text typed at the end of a line is written.
  bool textToMove = false;
  for (int c = first; c <= width && !textToMove; ++c) textToMove = shown(row, c).code() != ScreenModel::kBlank;
  if (!textToMove) return std::nullopt;
  const auto same = [&](int modelColumn, int shownColumn) {
    return model.touched(row, modelColumn) && model.cell(row, modelColumn) == shown(row, shownColumn).code();
  };
  for (int k = 1; k <= kLongestShift && first + k <= width; ++k) {
    bool inserted = true, deleted = true;
    for (int c = first + k; c <= width && inserted; ++c) inserted = same(c, c - k);
    for (int c = first; c + k <= width && deleted; ++c) deleted = same(c, c + k);
    if (inserted) return Shift{first, k};
    if (deleted) return Shift{first, -k};
  }
  return std::nullopt;
}

void TerminalPainter::applyShift(std::string& out, int row, Shift shift) {
  const int width = visibleColumns();
  const int k = shift.count > 0 ? shift.count : -shift.count;
  moveTo(out, row, shift.column);
  setBackground(out, 0);  // what comes in is a blank of the current background
  out += "\x1b[";
  if (k > 1) appendNumber(out, k);
  out += shift.count > 0 ? '@' : 'P';
  if (shift.count > 0) {
    for (int c = width; c >= shift.column + k; --c) shown(row, c) = shown(row, c - k);
    for (int c = shift.column; c < shift.column + k; ++c) shown(row, c) = erasedCell();
  } else {
    for (int c = shift.column; c + k <= width; ++c) shown(row, c) = shown(row, c + k);
    for (int c = width - k + 1; c <= width; ++c) shown(row, c) = erasedCell();
  }
}

std::size_t TerminalPainter::costToCursor(const ScreenModel& model, int row) {
  if (std::min(model.row(), rows_) != row) return 0;
  const int cursorRow = cursorRow_, cursorColumn = cursorColumn_;
  std::string move;
  placeCursor(move, model);
  cursorRow_ = cursorRow;
  cursorColumn_ = cursorColumn;
  return move.size();
}

void TerminalPainter::paintCells(std::string& out, const ScreenModel& model, int row) {
  const int width = visibleColumns();
  // The run of touched blanks that ends the row can go with one erase,
  // where an erase shows the console's background.
  int tail = width + 1;
  while (traits_.backgroundErase && tail > 1 && erasable(model, row, tail - 1)) --tail;
  // A tail the same to the byte as shown needs nothing: the common case
  // of a row that ends in blanks, over blanks.
  int tailNeeds = 0;
  if (tail <= width &&
      std::memcmp(&model.at(row, tail), &shown(row, tail), sizeof(Cell) * static_cast<std::size_t>(width + 1 - tail)))
    for (int c = tail; c <= width && tailNeeds <= kCursorForwardCost; ++c) tailNeeds += mustSend(model, row, c);
  // A tail already as shown is left as it is; one with more than a few
  // cells to change goes with an erase. Where the cursor ends on this row
  // (an entry erased), blanks written leave it past them and the erase
  // does not: the two are weighed whole.
  if (tailNeeds == 0) return paintCellsTo(out, model, row, tail, tail - 1, false);
  if (tailNeeds <= kCursorForwardCost && std::min(model.row(), rows_) == row)
    return paintCellsWeighed(out, model, row, tail);
  const bool erase = tailNeeds > kCursorForwardCost;
  paintCellsTo(out, model, row, tail, erase ? tail - 1 : width, erase);
}

void TerminalPainter::paintCellsWeighed(std::string& out, const ScreenModel& model, int row, int tail) {
  const RowState before = rowState(row);
  std::string erasing;
  paintCellsTo(erasing, model, row, tail, tail - 1, true);
  const std::size_t erasingCost = erasing.size() + costToCursor(model, row);
  const RowState erased = rowState(row);
  restoreRow(row, before);
  std::string writing;
  paintCellsTo(writing, model, row, tail, visibleColumns(), false);
  if (erasingCost < writing.size() + costToCursor(model, row)) {
    restoreRow(row, erased);
    out += erasing;
  } else {
    out += writing;
  }
}

void TerminalPainter::paintCellsTo(std::string& out, const ScreenModel& model, int row, int tail, int end,
                                   bool eraseTail) {
  const int width = visibleColumns();
  // The row's cells from column 1 at index 0, each asked for at every step.
  const Cell* cells = &model.at(row, 1);
  const Shown* record = &shown(row, 1);
  const auto send = [&](int column) { return mustSend(cells[column - 1], record[column - 1]); };
  int c = 1;
  while (c <= end) {
    if (!send(c)) {
      ++c;
      continue;
    }
    advanceTo(out, model, row, c);
    // Write on through short stretches that are already right: cheaper than
    // a cursor move, unless the stretch has another background than the
    // cell before it (the gap between two swatches), which would cost two
    // colour changes.
    int last = c;
    for (int k = c + 1; k <= end && k - last <= kCursorForwardCost; ++k) {
      if (!send(k)) continue;
      bool oneBackground = true;
      for (int g = last + 1; g < k && oneBackground; ++g) oneBackground = cells[g - 1].swatch() == cells[last - 1].swatch();
      if (!oneBackground) break;
      last = k;
    }
    writeCells(out, model, row, c, last);
    c = last + 1;
  }
  if (eraseTail) {
    // The blanks of the tail that are shown already need no erase.
    while (!send(tail)) ++tail;
    advanceTo(out, model, row, tail);
    setBackground(out, 0);
    out += "\x1b[K";
    for (int k = tail; k <= width; ++k) shown(row, k) = erasedCell();
  }
}

// The cells from one column to another of a row, in their backgrounds:
// their glyphs gathered and appended a run at a time, not a cell at a time.
void TerminalPainter::writeCells(std::string& out, const ScreenModel& model, int row, int from, int to) {
  const Cell* cells = &model.at(row, from);
  Shown* record = &shown(row, from);
  const int count = to - from + 1;
  char run[ScreenModel::kColumns * kLongestGlyphUtf8];
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) {
    const Cell cell = cells[i];
    if (cell.swatch() != background_) {
      out.append(run, length);
      length = 0;
      setBackground(out, cell.swatch());
    }
    const std::uint8_t code = cell.code();
    if (code >= 0x20 && code < 0x7F) {
      run[length++] = static_cast<char>(code);  // printable ASCII is its own glyph
    } else if (traits_.utf8) {
      const std::string_view glyph = glyphUtf8(code);
      std::memcpy(run + length, glyph.data(), glyph.size());
      length += glyph.size();
    } else {
      run[length++] = glyphAscii(code);
    }
    // A cell not touched is written as the blank it reads as.
    record[i] = cell.touched() ? cell : Cell::character(ScreenModel::kBlank);
  }
  out.append(run, length);
  cursorRow_ = row;
  // In the last column the terminal holds the cursor in a pending wrap.
  cursorColumn_ = to < columns_ ? to + 1 : 0;
}

// Moves the cursor forward along a row by writing again the cells it passes
// where they are as shown and cost fewer bytes than a move: one blank
// written is 1 byte, ESC [ C is 3.
void TerminalPainter::advanceTo(std::string& out, const ScreenModel& model, int row, int column) {
  const Move move = planMove(row, column);
  if (cursorRow_ == row && cursorColumn_ != 0 && cursorColumn_ < column) {
    int bytes = 0;
    bool same = true;
    for (int c = cursorColumn_; c < column && same && bytes < move.length; ++c) {
      const Cell cell = model.at(row, c);
      same = cell == shown(row, c) && cell.touched() && cell.swatch() == background_;
      bytes += traits_.utf8 ? static_cast<int>(glyphUtf8(cell.code()).size()) : 1;
    }
    if (same && bytes < move.length) return writeCells(out, model, row, cursorColumn_, column - 1);
  }
  makeMove(out, move);
}

void TerminalPainter::setBackground(std::string& out, std::uint32_t swatch) {
  if (swatch == background_) return;
  background_ = swatch;
  if (!swatch) {
    out += "\x1b[40m";
  } else {
    appendBackground(out, swatch & 0xFFFFFF, traits_.colours);
  }
}

// The shortest bytes that surely move the cursor there: relative moves,
// CR, BS and LF where the cursor's place is known, else the absolute form.
// LF is used only above the last row, so it never scrolls. The ways are
// weighed by their lengths; the plan says which and how long it is.
TerminalPainter::Move TerminalPainter::planMove(int row, int column) const {
  Move move{};
  move.row = row;
  move.column = column;
  if (cursorRow_ == row && cursorColumn_ == column) return move;
  move.by = column - cursorColumn_;
  move.way = Move::Way::kAbsolute;
  move.length = 3 + (row != 1 || column != 1 ? digitsOf(row) + (column != 1 ? 1 + digitsOf(column) : 0) : 0);
  if (cursorRow_ == 0) return move;
  // The vertical part, shared by both relative ways: up, down, or line feeds.
  int vertical = 0;
  if (row < cursorRow_) {
    move.up = cursorRow_ - row;
    vertical = sequenceLength(move.up);
  } else if (row > cursorRow_) {
    move.down = row - cursorRow_;
    vertical = sequenceLength(move.down);
    if (row <= rows_ && move.down < vertical) {
      move.lineFeeds = move.down;
      vertical = move.down;
    }
  }
  // From the known column (not while a wrap is pending there), or from
  // column 1 after a CR.
  if (cursorColumn_ != 0) {
    const int by = move.by;
    const int horizontal = by == 0 ? 0 : by > 0 ? sequenceLength(by) : -by <= 3 ? -by : sequenceLength(-by);
    if (vertical + horizontal < move.length) {
      move.length = vertical + horizontal;
      move.way = Move::Way::kFromColumn;
    }
  }
  const int fromStart = vertical + 1 + (column > 1 ? sequenceLength(column - 1) : 0);
  if (fromStart < move.length) {
    move.length = fromStart;
    move.way = Move::Way::kFromStart;
  }
  return move;
}

void TerminalPainter::moveTo(std::string& out, int row, int column) { makeMove(out, planMove(row, column)); }

void TerminalPainter::makeMove(std::string& out, const Move& move) {
  if (move.way == Move::Way::kNone) return;
  if (move.way == Move::Way::kAbsolute) {
    out += "\x1b[";
    if (move.row != 1 || move.column != 1) {
      appendNumber(out, move.row);
      if (move.column != 1) {
        out += ';';
        appendNumber(out, move.column);
      }
    }
    out += 'H';
  } else {
    if (move.lineFeeds) out.append(static_cast<std::size_t>(move.lineFeeds), '\n');
    else if (move.down) appendSequence(out, move.down, 'B');
    else if (move.up) appendSequence(out, move.up, 'A');
    if (move.way == Move::Way::kFromStart) {
      out += '\r';
      if (move.column > 1) appendSequence(out, move.column - 1, 'C');
    } else if (move.by > 0) {
      appendSequence(out, move.by, 'C');
    } else if (move.by < 0 && -move.by <= 3) {
      out.append(static_cast<std::size_t>(-move.by), '\b');
    } else if (move.by < 0) {
      appendSequence(out, -move.by, 'D');
    }
  }
  cursorRow_ = move.row;
  cursorColumn_ = move.column;
}

void TerminalPainter::placeCursor(std::string& out, const ScreenModel& model) {
  advanceTo(out, model, std::min(model.row(), rows_), std::min({model.column(), ScreenModel::kColumns, columns_}));
}

std::string TerminalPainter::finish(const ScreenModel& model) {
  std::string out;
  placeCursor(out, model);
  if (model.column() != 1) out += "\r\n";
  if (traits_.consoleColours) out += "\x1b[0m";
  background_ = 0;
  started_ = false;
  if (std::exchange(keypadOn_, false)) out += traits_.keypadOff;
  out += cursor_.restore();
  if (!cursorVisible_) out += "\x1b[?25h";
  cursor_.handedBack();
  cursorVisible_ = true;
  return out;
}

std::string TerminalPainter::emergencyRestore() const {
  return std::string(traits_.consoleColours ? "\x1b[0m" : "") + (traits_.cursorVisibility ? "\x1b[?25h" : "") +
         (keypadOn_ ? traits_.keypadOff : std::string()) + cursor_.restore() + "\r\n";
}

}  // namespace kromatik
