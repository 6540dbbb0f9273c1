// The 80 by 25 character screen as the program sees it: cells, the cursor
// and the line rules. Pure: it knows nothing of terminals.
//
// Rows 1 to 24 form the text window in which printing and scrolling happen;
// row 25 lies outside it. The cursor column may be 81: column 80 has just
// been written and the cursor has not moved on yet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace kromatik {

// One cell of the screen in one word: not touched (it still shows what the
// terminal held at start-up), a character, or a blank with a swatch colour.
// A painter's record of what a terminal shows is made of the same cells,
// touched meaning known. Equal cells are equal words, so a row is compared
// at once; and at four bytes a cell, a screen and a painter's record are
// two pages each to touch before the first screen.
class Cell {
 public:
  constexpr Cell() = default;  // not touched
  static constexpr Cell character(std::uint8_t code) { return Cell(kCharacter | code); }
  // A blank with a background colour (0xRRGGBB).
  static constexpr Cell swatched(std::uint32_t rgb) { return Cell(kSwatch | (rgb & 0xFFFFFF)); }

  bool touched() const { return bits_ != 0; }
  // The character; a blank for a swatch and for a cell not touched.
  std::uint8_t code() const {
    return (bits_ & kKind) == kCharacter ? static_cast<std::uint8_t>(bits_ & 0xFF) : std::uint8_t{' '};
  }
  // The swatch colour with kSwatch set, or 0 for none.
  std::uint32_t swatch() const { return (bits_ & kKind) == kSwatch ? bits_ : 0; }
  bool operator==(const Cell&) const = default;

  static constexpr std::uint32_t kSwatch = 1u << 24;

 private:
  static constexpr std::uint32_t kKind = 0xFFu << 24;
  static constexpr std::uint32_t kCharacter = 2u << 24;
  constexpr explicit Cell(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_ = 0;
};
static_assert(std::has_unique_object_representations_v<Cell>);
static_assert(sizeof(Cell) == sizeof(std::uint32_t));

// Sets count cells from first on to one value, a whole cell at a store:
// whole screens are filled on every clear and before the first screen.
inline void fillCells(Cell* first, std::size_t count, Cell value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(static_cast<void*>(first + i), &word, sizeof word);
}

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kWindowBottom = 24;
  static constexpr std::uint8_t kBlank = ' ';

  ScreenModel();
  // As a new model, in place: no second model on the stack to page in.
  void reset();

  int row() const { return row_; }
  int column() const { return column_; }
  // REQUIRES: 1 <= row <= 25, 1 <= column <= 81.
  void placeCursor(int row, int column);

  // Blanks all 25 rows and homes the cursor.
  void clear();
  // Column 1 of the next row; on row 24 or 25 the window scrolls instead.
  void newLine();
  // The item rule: an item that does not fit on the rest of the row starts
  // on the next one (unless the cursor is in column 1), then it is written.
  void writeItem(std::string_view item);
  // Whether an item of this length, from this column, starts a new line.
  static bool startsNewLine(int column, std::size_t length) {
    return column != 1 && static_cast<int>(length) > kColumns + 1 - column;
  }
  // The write step alone: each character at the cursor, moving to the next
  // row before a character when the cursor is past the right edge.
  void writeChars(std::string_view chars);
  // Puts one cell without moving the cursor (the bottom-row legend).
  void setCell(int row, int column, std::uint8_t code);
  // Gives a blank cell a background colour (0xRRGGBB) until text, a clear or
  // a scroll replaces it; the cell's character stays a blank.
  void setSwatch(int row, int column, std::uint32_t rgb);
  // The cell's swatch colour with kSwatch set, or 0 for none.
  std::uint32_t swatch(int row, int column) const { return cells_[index(row, column)].swatch(); }
  static constexpr std::uint32_t kSwatch = Cell::kSwatch;

  std::uint8_t cell(int row, int column) const { return cells_[index(row, column)].code(); }
  // False for a cell that still shows what the terminal held at start-up.
  bool touched(int row, int column) const { return cells_[index(row, column)].touched(); }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }

  // Every window scroll and every clear since the start: they only go up,
  // so each painter tells what is new by what it saw last.
  std::uint64_t scrollCount() const { return scrollCount_; }
  std::uint64_t clearCount() const { return clearCount_; }

 private:
  static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void scrollWindow();

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint64_t scrollCount_ = 0;
  std::uint64_t clearCount_ = 0;
};

}  // namespace kromatik
