// Brings a terminal up to date with the screen model: only the cells that
// changed since the last paint, as one string of control sequences.
//
// Sequences used: CUP (ESC[r;cH), CUF (ESC[nC), CR, LF, EL (ESC[K), ICH
// and DCH (ESC[n@, ESC[nP) where a row's text moved,
// ED (ESC[2J), DECSTBM (ESC[t;br, ESC[r) around scrolls, SGR 0;37;40 and 0,
// DECTCEM (ESC[?25h/l), DECSCUSR (ESC[n q) or the Linux console's ESC[?nc,
// and for colour swatches SGR 48;2;r;g;b or 48;5;n and 40. When the cursor
// is first shown it asks for the terminal's cursor style (DECRQSS) and
// colour (OSC 12 ?), then its device attributes (DA) that mark the end of
// the answers, all answered among the keys, and makes the cursor light
// grey (OSC 12); the hand-back restores both (DECSCUSR N, and OSC 12 with
// the colour answered, or OSC 112 where none came).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/screen_model.h"
#include "core/terminal_traits.h"
#include "host/vt/cursor_session.h"

namespace kromatik {

class TerminalPainter {
 public:
  explicit TerminalPainter(TerminalTraits traits);

  // The terminal's size; what it shows is taken as unknown afterwards.
  void resize(int rows, int columns);
  // Forget what the terminal shows (after a resize or a stop and continue).
  void forget();

  // The bytes that make the terminal show the model with the cursor as given.
  std::string paint(const ScreenModel& model, bool cursorVisible, CursorShape shape);
  // The bytes that hand the terminal back: cursor shown at its place with
  // its own shape, attributes reset, the cursor at the start of a fresh row.
  std::string finish(const ScreenModel& model);
  // What a sudden end must send to hand the terminal back as it was found.
  std::string emergencyRestore() const;
  // The cursor style and colour the terminal reported before the program
  // changed them.
  void setUserCursorStyle(int style) { cursor_.setUserStyle(style); }
  void setUserCursorColour(std::string colour) { cursor_.setUserColour(std::move(colour)); }
  // The terminal's device attributes came, after every other answer.
  void answersEnded() { cursor_.answersEnded(); }
  // Asked about the cursor, and not every answer came yet.
  bool awaitingReplies() const { return cursor_.awaitingReplies(); }

 private:
  // What the terminal shows: cells, touched meaning known.
  using Shown = Cell;

  int visibleRows() const;
  int visibleColumns() const;
  // Asked for every cell of every paint: inline.
  // A cell the model holds that the terminal does not show as it is.
  static bool mustSend(const Cell& cell, const Shown& shown) {
    return cell.touched() && shown != cell;  // one not known differs from any touched
  }
  bool mustSend(const ScreenModel& model, int row, int column) const {
    return mustSend(model.at(row, column), shown(row, column));
  }
  bool rowShown(const ScreenModel& model, int row) const;
  // A cell the console shows as a plain blank: an erase can make it.
  // (A touched blank without a swatch is that one cell value.)
  static bool erasable(const ScreenModel& model, int row, int column) {
    return model.at(row, column) == Cell::character(ScreenModel::kBlank);
  }
  void eraseAll(std::string& out);
  Shown erasedCell() const;
  void scroll(std::string& out, int count);
  bool paintErasingBelow(std::string& out, const ScreenModel& model);
  // k cells put in at a column (count k) or taken out there (count -k).
  struct Shift {
    int column, count;
  };
  void paintRow(std::string& out, const ScreenModel& model, int row, bool mayShift = true);
  [[gnu::noinline]] void paintOverKnown(std::string& out, const ScreenModel& model);
  struct RowState {
    std::array<Cell, ScreenModel::kColumns> cells;
    int cursorRow, cursorColumn;
    std::uint32_t background;
  };
  RowState rowState(int row) const;
  void restoreRow(int row, const RowState& state);
  [[gnu::noinline]] void paintShiftedRow(std::string& out, const ScreenModel& model, int row, Shift shift);
  std::optional<Shift> shiftIn(const ScreenModel& model, int row) const;
  void applyShift(std::string& out, int row, Shift shift);
  void paintCells(std::string& out, const ScreenModel& model, int row);
  // The cells up to `end` written; where asked, the tail from `tail` on
  // erased with one erase.
  void paintCellsTo(std::string& out, const ScreenModel& model, int row, int tail, int end, bool eraseTail);
  [[gnu::noinline]] void paintCellsWeighed(std::string& out, const ScreenModel& model, int row, int tail);
  // What the cursor's move from where this painting left it to the model's
  // cursor costs, where that is on the row: the part of a row's cost that
  // depends on where its painting ends.
  std::size_t costToCursor(const ScreenModel& model, int row);
  void writeCells(std::string& out, const ScreenModel& model, int row, int from, int to);
  // Sets the background for the next cells: a swatch, or 0 for black.
  void setBackground(std::string& out, std::uint32_t swatch);
  // A cursor move: which way and its bytes' length, before any is written.
  struct Move {
    enum class Way { kNone, kAbsolute, kFromColumn, kFromStart } way;
    int row, column;
    int up, down, lineFeeds, by;
    int length;
  };
  Move planMove(int row, int column) const;
  void makeMove(std::string& out, const Move& move);
  void moveTo(std::string& out, int row, int column);
  void advanceTo(std::string& out, const ScreenModel& model, int row, int column);
  void placeCursor(std::string& out, const ScreenModel& model);
  Shown& shown(int row, int column) { return shown_[(row - 1) * ScreenModel::kColumns + column - 1]; }
  const Shown& shown(int row, int column) const {
    return shown_[(row - 1) * ScreenModel::kColumns + column - 1];
  }

  TerminalTraits traits_;
  int rows_ = ScreenModel::kRows;
  int columns_ = ScreenModel::kColumns;
  std::array<Shown, ScreenModel::kRows * ScreenModel::kColumns> shown_;
  bool started_ = false;
  bool keypadOn_ = false;  // the keypad's transmit mode was turned on
  bool forgotten_ = false;
  // The model's scroll and clear counts at the last paint.
  std::uint64_t seenScrolls_ = 0;
  std::uint64_t seenClears_ = 0;
  // Where the terminal's cursor is; 0 when unknown.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool cursorVisible_ = true;
  CursorSession cursor_;
  std::uint32_t background_ = 0;  // the swatch the terminal draws with, 0: black
};

}  // namespace kromatik
