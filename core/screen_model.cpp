/*
 * Keeps the screen as one row-major array of cells with a cursor moving through it. Text enters by
 * writeItem, which may start a new line first, or straight by writeChars; both wrap through
 * newLine, which scrolls at the window's foot.
 */
#include "core/screen_model.h"

#include <algorithm>

namespace kromatik {

ScreenModel::ScreenModel() = default;

void ScreenModel::reset() {
  // Cells become untouched here, whereas the blanks of clear() count as touched.
  fillCells(cells_.data(), cells_.size(), Cell{});
  row_ = column_ = 1;
  scrollCount_ = clearCount_ = 0;
}

void ScreenModel::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenModel::clear() {
  fillCells(cells_.data(), cells_.size(), Cell::character(kBlank));
  row_ = 1;
  column_ = 1;
  ++clearCount_;
}

void ScreenModel::scrollWindow() {
  // The window ends at cell 1920: cells 80 to 1919 move up one row, 1840 to 1919 are blanked, and
  // row 25 stays.
  const auto windowEnd = kWindowBottom * kColumns;
  std::copy(cells_.begin() + kColumns, cells_.begin() + windowEnd, cells_.begin());
  fillCells(&cells_[windowEnd - kColumns], kColumns, Cell::character(kBlank));
  ++scrollCount_;
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ >= kWindowBottom) {
    scrollWindow();
    // This brings a cursor on row 25 back into the window.
    row_ = kWindowBottom;
  } else {
    ++row_;
  }
}

void ScreenModel::writeItem(std::string_view item) {
  if (startsNewLine(column_, item.size())) newLine();
  writeChars(item);
}

void ScreenModel::writeChars(std::string_view chars) {
  while (!chars.empty()) {
    // Wrapping waits for a further character, so text ending in column 80 does not scroll.
    if (column_ > kColumns) newLine();
    // What fits on this row at once: the cells are stored as bytes, which
    // would have the cursor's members read again after every store.
    const std::size_t count = std::min<std::size_t>(chars.size(), static_cast<std::size_t>(kColumns + 1 - column_));
    Cell* cell = &cells_[index(row_, column_)];
    for (std::size_t i = 0; i < count; ++i) cell[i] = Cell::character(static_cast<std::uint8_t>(chars[i]));
    column_ += static_cast<int>(count);
    chars.remove_prefix(count);
  }
}

void ScreenModel::setCell(int row, int column, std::uint8_t code) {
  cells_[index(row, column)] = Cell::character(code);
}

void ScreenModel::setSwatch(int row, int column, std::uint32_t rgb) {
  Cell& cell = cells_[index(row, column)];
  // A swatch reads as a blank too, so a new colour replaces an old one.
  if (cell.code() != kBlank) return;
  cell = Cell::swatched(rgb);
}


}  // namespace kromatik
