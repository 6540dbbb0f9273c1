// What the Windows console shows, cell by cell, and what brings it up to
// date with the screen model: the window's rows 1 to 24 scrolled where the
// model scrolled them, then only the runs of cells that then differ. Pure:
// the console calls are the terminal's; tests count the cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/screen_model.h"

namespace kromatik {

class ConsoleCells {
 public:
  struct Run {
    int row, column;  // 1-based, within the window
    std::vector<std::uint8_t> codes;
  };
  struct Update {
    int scrolledRows = 0;  // rows 1 to 24 move up by this many, blanks below
    std::vector<Run> runs;
  };

  // The steps for a window of that many rows and columns; afterwards the
  // cells count as shown.
  Update update(const ScreenModel& model, int rows, int columns);
  // What the console shows is unknown: the next update writes every cell.
  void forget();

 private:
  // What the console shows: cells, touched meaning known.
  using Shown = Cell;
  Shown& shown(int row, int column) { return shown_[(row - 1) * ScreenModel::kColumns + column - 1]; }

  std::array<Shown, ScreenModel::kRows * ScreenModel::kColumns> shown_{};
  std::uint64_t seenScrolls_ = 0;
  std::uint64_t seenClears_ = 0;
};

}  // namespace kromatik
