#include "core/screen_model.h"

#include <algorithm>

namespace kromatik {

ScreenModel::ScreenModel() = default;

void ScreenModel::reset() {
  cells_.fill(Cell{});
  row_ = column_ = 1;
  scrollCount_ = clearCount_ = 0;
}

void ScreenModel::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenModel::clear() {
  cells_.fill(Cell{kBlank, true, 0});
  row_ = 1;
  column_ = 1;
  ++clearCount_;
}

void ScreenModel::scrollWindow() {
  const auto windowEnd = kWindowBottom * kColumns;
  std::copy(cells_.begin() + kColumns, cells_.begin() + windowEnd, cells_.begin());
  std::fill(cells_.begin() + windowEnd - kColumns, cells_.begin() + windowEnd, Cell{kBlank, true, 0});
  ++scrollCount_;
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ >= kWindowBottom) {
    scrollWindow();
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
  for (char c : chars) {
    if (column_ > kColumns) newLine();
    cells_[index(row_, column_)] = Cell{static_cast<std::uint8_t>(c), true, 0};
    ++column_;
  }
}

void ScreenModel::setCell(int row, int column, std::uint8_t code) {
  cells_[index(row, column)] = Cell{code, true, 0};
}

void ScreenModel::setSwatch(int row, int column, std::uint32_t rgb) {
  Cell& cell = cells_[index(row, column)];
  if (cell.code != kBlank) return;
  cell.touched = true;
  cell.swatch = kSwatch | (rgb & 0xFFFFFF);
}


}  // namespace kromatik
