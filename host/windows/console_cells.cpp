/*
 * Compares the model with a record of what the console shows and returns the scroll and the runs
 * of cells that close the gap. The record changes while the steps are put together, not when they
 * are carried out, so the caller must do all of them, the scroll first, or call forget.
 */
#include "host/windows/console_cells.h"

#include <algorithm>

namespace kromatik {

ConsoleCells::Update ConsoleCells::update(const ScreenModel& model, int rows, int columns) {
  Update steps;
  const std::uint64_t scrolls = model.scrollCount() - seenScrolls_;
  const bool cleared = model.clearCount() != seenClears_;
  seenScrolls_ = model.scrollCount();
  seenClears_ = model.clearCount();
  rows = std::min(rows, ScreenModel::kRows);
  columns = std::min(columns, ScreenModel::kColumns);
  // A scroll saves writing only where the old rows are there to move; after
  // a clear every cell is written anyway.
  if (!cleared && scrolls > 0 && rows >= ScreenModel::kWindowBottom) {
    // With 3 scrolls, rows 4 to 24 move to 1 to 21 and rows 22 to 24 turn blank; 30 scrolls count
    // as 24, which keeps no old row.
    const int count = static_cast<int>(std::min<std::uint64_t>(scrolls, ScreenModel::kWindowBottom));
    const auto windowEnd = shown_.begin() + ScreenModel::kWindowBottom * ScreenModel::kColumns;
    std::copy(shown_.begin() + count * ScreenModel::kColumns, windowEnd, shown_.begin());
    std::fill(windowEnd - count * ScreenModel::kColumns, windowEnd, Cell::character(ScreenModel::kBlank));
    steps.scrolledRows = count;
  }
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns;) {
      const auto needed = [&](int column) {
        const Shown& s = shown(r, column);
        // A cell the model has not touched is left as the console has it.
        return model.touched(r, column) && (!s.touched() || s.code() != model.cell(r, column));
      };
      if (!needed(c)) {
        ++c;
        continue;
      }
      Run run{r, c, {}};
      for (; c <= columns && needed(c); ++c) {
        run.codes.push_back(model.cell(r, c));
        shown(r, c) = Cell::character(model.cell(r, c));
      }
      steps.runs.push_back(std::move(run));
    }
  }
  return steps;
}

void ConsoleCells::forget() { shown_.fill(Shown{}); }

}  // namespace kromatik
