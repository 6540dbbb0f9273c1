#include "core/screen_model.h"

#include <algorithm>

namespace kromatik {

ScreenModel::ScreenModel() {
  cells_.fill(kBlank);
  touched_.fill(false);
}

void ScreenModel::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenModel::clear() {
  cells_.fill(kBlank);
  touched_.fill(true);
  swatches_.fill(0);
  row_ = 1;
  column_ = 1;
  ++clearCount_;
}

void ScreenModel::scrollWindow() {
  const auto windowEnd = kWindowBottom * kColumns;
  std::copy(cells_.begin() + kColumns, cells_.begin() + windowEnd, cells_.begin());
  std::copy(touched_.begin() + kColumns, touched_.begin() + windowEnd, touched_.begin());
  std::fill(cells_.begin() + windowEnd - kColumns, cells_.begin() + windowEnd, kBlank);
  std::fill(touched_.begin() + windowEnd - kColumns, touched_.begin() + windowEnd, true);
  std::copy(swatches_.begin() + kColumns, swatches_.begin() + windowEnd, swatches_.begin());
  std::fill(swatches_.begin() + windowEnd - kColumns, swatches_.begin() + windowEnd, 0);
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
    cells_[index(row_, column_)] = static_cast<std::uint8_t>(c);
    touched_[index(row_, column_)] = true;
    swatches_[index(row_, column_)] = 0;
    ++column_;
  }
}

void ScreenModel::setCell(int row, int column, std::uint8_t code) {
  cells_[index(row, column)] = code;
  touched_[index(row, column)] = true;
  swatches_[index(row, column)] = 0;
}

void ScreenModel::setSwatch(int row, int column, std::uint32_t rgb) {
  if (cells_[index(row, column)] != kBlank) return;
  touched_[index(row, column)] = true;
  swatches_[index(row, column)] = kSwatch | (rgb & 0xFFFFFF);
}


}  // namespace kromatik
