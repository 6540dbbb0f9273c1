/*
 * Checks where the screen model puts items on a screen of 25 rows and 80 columns, both counted
 * from 1. The tests start from a cleared screen with the cursor set, write items or line ends,
 * then read back cells, rows and the cursor. Column 81 means a full row not yet left: the next
 * non-empty item or line end moves on from it.
 */
#include "core/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screen_text.h"

namespace kromatik {

namespace {

ScreenModel clearedAt(int row, int column) {
  ScreenModel m;
  m.clear();
  m.placeCursor(row, column);
  return m;
}

}  // namespace

TEST(ScreenModel, ItemOfExactlyTheFreeWidthFitsAndLeavesTheCursorPastTheEdge) {
  ScreenModel m = clearedAt(3, 76);
  m.writeItem("abcde");
  EXPECT_EQ(m.row(), 3);
  EXPECT_EQ(m.column(), 81);
  EXPECT_EQ(m.cell(3, 80), 'e');
  m.newLine();  // no empty row below a full one
  EXPECT_EQ(m.row(), 4);
  EXPECT_EQ(m.column(), 1);
}

TEST(ScreenModel, ItemThatDoesNotFitMovesWholeWithItsLeadingBlank) {
  ScreenModel m = clearedAt(1, 77);
  m.writeItem(" 255 ");
  // Columns 77 to 80 hold four characters and the item has five. Column 6 shows that its trailing
  // blank was written too.
  EXPECT_EQ(rowText(m, 2), " 255");
  EXPECT_EQ(m.column(), 6);
  EXPECT_EQ(m.cell(1, 77), ' ');
}

TEST(ScreenModel, LongItemsBreakAfterColumn80) {
  const std::string hundred(100, 'x');
  ScreenModel fromStart = clearedAt(1, 1);
  fromStart.writeItem(hundred);
  EXPECT_EQ(rowText(fromStart, 1), std::string(80, 'x'));
  EXPECT_EQ(rowText(fromStart, 2), std::string(20, 'x'));
  EXPECT_EQ(fromStart.column(), 21);

  ScreenModel fromTen = clearedAt(1, 10);
  // An item longer than a row starts on a fresh one when the cursor is past column 1: row 1 stays
  // empty, then 80 and 20 characters follow.
  fromTen.writeItem(hundred);
  EXPECT_EQ(rowText(fromTen, 1), "");
  EXPECT_EQ(rowText(fromTen, 2), std::string(80, 'x'));
  EXPECT_EQ(rowText(fromTen, 3), std::string(20, 'x'));
}

TEST(ScreenModel, EmptyItemPastTheEdgeWritesNothingAndStays) {
  ScreenModel m = clearedAt(5, 81);
  m.writeItem("");
  EXPECT_EQ(m.row(), 5);
  EXPECT_EQ(m.column(), 81);
  m.writeItem("a");  // a non-empty item then goes to the next row
  EXPECT_EQ(m.cell(6, 1), 'a');
}

TEST(ScreenModel, NameAndMessageOnTheirOwnRows) {
  ScreenModel m = clearedAt(1, 1);
  m.writeItem(std::string(30, 'N'));
  // 30 and 53 characters make 83, so the message moves down whole.
  m.writeItem(" " + std::string(52, 'm'));
  EXPECT_EQ(rowText(m, 1), std::string(30, 'N'));
  EXPECT_EQ(rowText(m, 2), " " + std::string(52, 'm'));
}

TEST(ScreenModel, NewLineOnRow24ScrollsTheWindowAndLeavesRow25) {
  ScreenModel m = clearedAt(1, 1);
  for (int r = 1; r <= 24; ++r) {
    m.placeCursor(r, 1);
    m.writeItem("row" + std::to_string(r));
  }
  m.setCell(25, 1, 'L');
  m.placeCursor(24, 5);
  m.newLine();
  EXPECT_EQ(m.row(), 24);
  EXPECT_EQ(m.column(), 1);
  EXPECT_EQ(rowText(m, 1), "row2");
  EXPECT_EQ(rowText(m, 23), "row24");
  EXPECT_EQ(rowText(m, 24), "");
  EXPECT_EQ(rowText(m, 25), "L");
  // From row 25 a line end scrolls too and lands on row 24.
  m.placeCursor(25, 3);
  m.newLine();
  EXPECT_EQ(m.row(), 24);
  EXPECT_EQ(rowText(m, 25), "L");
}

TEST(ScreenModel, ClearBlanksEveryRowAndHomesTheCursor) {
  ScreenModel m = clearedAt(24, 1);
  m.writeItem("text");
  m.newLine();
  // Row 25 is filled directly, as scrolling leaves it alone; clear() must blank it as well.
  m.setCell(25, 10, 'x');
  m.clear();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rowText(m, r), "") << r;
  EXPECT_EQ(m.row(), 1);
  EXPECT_EQ(m.column(), 1);
}

}  // namespace kromatik
