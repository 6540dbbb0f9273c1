#include "host/windows/console_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace kromatik {

namespace {

std::size_t cellsWritten(const ConsoleCells::Update& update) {
  std::size_t cells = 0;
  for (const ConsoleCells::Run& run : update.runs) cells += run.codes.size();
  return cells;
}

// A full window of distinct rows, as a listing that goes on scrolling.
ScreenModel fullWindow() {
  ScreenModel model;
  model.clear();
  for (int row = 1; row <= 24; ++row) {
    model.writeChars("row " + std::to_string(row) + std::string(60, static_cast<char>('a' + row % 26)));
    if (row < 24) model.newLine();
  }
  return model;
}

}  // namespace

// A scroll of rows 1 to 24 is one scroll and the new line's cells, where
// the window shows those rows; a smaller window, which cannot scroll them,
// is written cell by cell, as every scroll was before.
TEST(ConsoleCells, AScrollCostsTheNewLineOnly) {
  for (const int rows : {25, 23}) {
    ScreenModel model = fullWindow();
    ConsoleCells cells;
    cells.update(model, rows, 80);
    for (int line = 0; line < 3; ++line) {
      model.newLine();
      model.writeChars("new " + std::to_string(line));
    }
    const ConsoleCells::Update update = cells.update(model, rows, 80);
    const std::size_t perLine = cellsWritten(update) / 3;
    std::printf("window of %d rows: %zu cells written per scrolled line\n", rows, perLine);
    if (rows == 25) {
      EXPECT_EQ(update.scrolledRows, 3);
      EXPECT_LE(perLine, 5u);
    } else {
      EXPECT_EQ(update.scrolledRows, 0);
      EXPECT_GT(perLine, 400u);
    }
    // Either way the console ends up showing the model.
    EXPECT_TRUE(cells.update(model, rows, 80).runs.empty());
  }
}

// After a clear every cell that differs is written; nothing is scrolled.
TEST(ConsoleCells, AClearIsNeverAScroll) {
  ScreenModel model = fullWindow();
  ConsoleCells cells;
  cells.update(model, 25, 80);
  model.newLine();
  model.clear();
  model.writeChars("title");
  const ConsoleCells::Update update = cells.update(model, 25, 80);
  EXPECT_EQ(update.scrolledRows, 0);
  EXPECT_EQ(update.runs.front().row, 1);
}

}  // namespace kromatik
