// Arbitrary item and line-end sequences on the screen model: the cursor
// stays on the screen and row 25 is never scrolled.
#include <cstdlib>
#include <string>

#include "core/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  ScreenModel screen;
  screen.clear();
  // Each column of row 25 holds its own number, so a shifted, cleared or overwritten cell shows in
  // the last loop.
  for (int c = 1; c <= ScreenModel::kColumns; ++c) screen.setCell(25, c, static_cast<std::uint8_t>(c));
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t op = data[i++];
    if (op % 4 == 0) {
      screen.newLine();
    } else if (op % 4 == 1) {
      // The first byte also gives the row: 93 is 4 * 23 + 1, so row 24, and 97 wraps round to row
      // 1. A missing column byte counts as 0, which is column 1.
      screen.placeCursor(1 + op / 4 % 24, 1 + (i < size ? data[i++] : 0) % 81);
    } else {
      // The byte that chose this branch is also the item's length, cut to what is left of the
      // input, so an item can be empty.
      const std::size_t length = std::min<std::size_t>(op, size - i);
      screen.writeItem(std::string(reinterpret_cast<const char*>(data + i), length));
      i += length;
    }
    if (screen.row() < 1 || screen.row() > ScreenModel::kWindowBottom) std::abort();
    if (screen.column() < 1 || screen.column() > ScreenModel::kColumns + 1) std::abort();
  }
  for (int c = 1; c <= ScreenModel::kColumns; ++c)
    if (screen.cell(25, c) != c) std::abort();
  return 0;
}
