#include "services/input/line_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/screen_text.h"

namespace kromatik {

namespace {

Key chr(std::uint8_t c) { return Key::character(c); }
Key ext(std::uint8_t s) { return Key::extended(s); }

struct Editing {
  ScreenModel screen;
  LineEditor editor;
  int bells = 0;

  explicit Editing(int row = 5, int column = 3) : screen(cleared(row, column)), editor(&screen) {}
  static ScreenModel cleared(int row, int column) {
    ScreenModel m;
    m.clear();
    m.placeCursor(row, column);
    return m;
  }
  LineEditor::Outcome key(Key k) {
    const LineEditor::Outcome out = editor.feed(k);
    bells += out.bell;
    return out;
  }
  void type(std::string_view text) {
    for (char c : text) key(chr(static_cast<std::uint8_t>(c)));
  }
  void keys(std::initializer_list<Key> ks) {
    for (Key k : ks) key(k);
  }
  std::string row(int r) const { return rowText(screen, r); }
};

}  // namespace

TEST(LineEditor, OverwriteInsertAndTheKeysThatEndInsertMode) {
  Editing e;
  e.type("abcd");
  e.keys({ext(scan::kHome), chr('X')});  // overwrite
  EXPECT_EQ(e.editor.line(), "Xbcd");
  e.keys({ext(scan::kInsert), chr('Y')});
  EXPECT_EQ(e.editor.line(), "XYbcd");
  EXPECT_TRUE(e.editor.insertMode());
  for (Key k : {ext(scan::kLeft), ext(scan::kRight), ext(scan::kHome), ext(scan::kEnd), chr(29), chr(28), chr(11),
                chr(14), chr(2), chr(6), chr(5), chr(21), chr(27), chr(10)}) {
    Editing m;
    m.type("ab");
    m.keys({ext(scan::kInsert), k});
    EXPECT_FALSE(m.editor.insertMode()) << int(k.code);
  }
  for (Key k : {chr(8), ext(scan::kDelete), chr(9), chr(20), ext(59), ext(scan::kUp), chr(1)}) {
    Editing m;
    m.type("ab");
    m.keys({ext(scan::kInsert), k});
    EXPECT_TRUE(m.editor.insertMode()) << int(k.code);
  }
  EXPECT_EQ(e.row(5), "  XYbcd");
}

TEST(LineEditor, DeletingAndErasing) {
  const struct {
    const char* typed;
    std::vector<Key> keys;
    const char* line;
    std::size_t position;
  } cases[] = {
      {"abc", {chr(8)}, "ab", 2},
      {"abc", {ext(scan::kHome), chr(8)}, "bc", 0},  // Backspace at 0 deletes the first character
      {"", {chr(8)}, "", 0},
      {"abc", {ext(scan::kLeft), ext(scan::kDelete)}, "ab", 2},
      {"abc", {ext(scan::kDelete)}, "abc", 3},
      {"abcdef", {ext(scan::kHome), ext(scan::kRight), ext(scan::kRight), ext(scan::kCtrlEnd)}, "ab", 2},
      {"abcdef", {ext(scan::kHome), chr(6), chr(5)}, "abcdef", 6},
      {"abcdef", {chr(27)}, "", 0},
      {"abcdef", {chr(21)}, "", 0},
      {"ab", {ext(scan::kRight)}, "ab ", 3},  // Right at the end adds a blank
      {"abc", {chr(9)}, "abc     ", 8},       // Tab at 3 puts 5 blanks
      {"abcdefgh", {chr(9)}, "abcdefgh        ", 16},
      {"ab", {chr(1), chr(26), chr(127)}, "ab\x01\x1a\x7f", 5},
      {"ab", {ext(scan::kUp), ext(scan::kDown), chr(7), ext(30), ext(scan::kF1), chr(10)}, "ab", 2},
  };
  for (const auto& c : cases) {
    Editing e;
    e.type(c.typed);
    for (Key k : c.keys) e.key(k);
    EXPECT_EQ(e.editor.line(), c.line) << c.typed;
    EXPECT_EQ(e.editor.position(), c.position) << c.typed;
  }
}

TEST(LineEditor, WordMoves) {
  const struct {
    std::size_t from;
    bool left;
    std::size_t to;
  } cases[] = {
      {16, true, 13}, {13, true, 7}, {7, true, 4}, {4, true, 0}, {2, true, 0}, {0, true, 0},
      {0, false, 4},  {4, false, 7},  {5, false, 7}, {7, false, 13}, {13, false, 16}, {16, false, 16},
  };
  for (const auto& c : cases) {
    Editing e;
    e.type("ab, cd.ef -- gh ");  // words: ab, cd, ef, gh
    e.key(ext(scan::kHome));
    for (std::size_t i = 0; i < c.from; ++i) e.key(ext(scan::kRight));
    e.key(chr(c.left ? 2 : 6));
    EXPECT_EQ(e.editor.position(), c.to) << c.from << (c.left ? " left" : " right");
  }
}

TEST(LineEditor, TheLineNeverPassesItsLimit) {
  Editing e(1, 1);
  e.type(std::string(255, 'a'));
  EXPECT_EQ(e.editor.line().size(), 255u);
  EXPECT_EQ(e.bells, 0);
  e.type("b");
  e.key(ext(scan::kRight));
  e.key(chr(9));
  EXPECT_EQ(e.bells, 3);
  EXPECT_EQ(e.editor.line(), std::string(255, 'a'));
  e.key(ext(scan::kHome));
  e.type("Z");  // overwriting inside a full line still works
  EXPECT_EQ(e.editor.line(), "Z" + std::string(254, 'a'));
  e.keys({ext(scan::kInsert), chr('Y')});
  EXPECT_EQ(e.bells, 4);
  // A group that would pass the limit is refused whole, with one bell.
  Editing g(1, 1);
  g.editor.insert(std::string(250, 'x'));
  EXPECT_TRUE(g.editor.insert("0123456789").bell);
  EXPECT_EQ(g.editor.line().size(), 250u);
}

TEST(LineEditor, EchoWrapsAndScrollsLikeConsoleOutput) {
  Editing e(24, 75);
  e.type("0123456789");  // six on row 24, then the window scrolls
  EXPECT_EQ(e.row(23), std::string(74, ' ') + "012345");
  EXPECT_EQ(e.row(24), "6789");
  EXPECT_EQ(e.screen.row(), 24);
  EXPECT_EQ(e.screen.column(), 5);
  // Left from column 1 goes to the last column of the row above.
  for (int i = 0; i < 5; ++i) e.key(ext(scan::kLeft));
  EXPECT_EQ(e.screen.row(), 23);
  EXPECT_EQ(e.screen.column(), 80);
  // Deleting inside redraws the rest and blanks the cell no longer covered.
  e.key(ext(scan::kDelete));
  EXPECT_EQ(e.row(23), std::string(74, ' ') + "012346");
  EXPECT_EQ(e.row(24), "789");
}

// An entry that ends exactly in column 80 leaves the cursor past the right
// edge on every row, so Enter's line end moves down one row only; inside
// the line the cursor stands on the character at the next row's start.
TEST(LineEditor, AnEntryEndingInColumn80LeavesTheCursorPastTheEdgeOnEveryRow) {
  const struct {
    int row, column;
    std::size_t length;
  } cases[] = {{1, 3, 78}, {7, 3, 78}, {8, 3, 158}, {22, 41, 40}, {23, 1, 80}, {24, 3, 78}, {12, 3, 77}, {12, 3, 79}};
  for (const auto& c : cases) {
    Editing e(c.row, c.column);
    e.type(std::string(c.length, 'z'));
    const std::size_t end = static_cast<std::size_t>(c.column) - 1 + c.length;  // cells from the row's start
    const int lastRow = std::min<int>(c.row + static_cast<int>((end - 1) / 80), 24);  // of the last character
    EXPECT_EQ(e.screen.row(), lastRow) << c.row << " " << c.length;
    EXPECT_EQ(e.screen.column(), static_cast<int>((end - 1) % 80) + 2) << c.row << " " << c.length;
    EXPECT_EQ(e.key(chr(13)).action, LineEditor::Action::kAccept);
    const std::uint64_t scrolls = e.screen.scrollCount();
    e.screen.newLine();
    EXPECT_EQ(e.screen.row(), std::min(lastRow + 1, 24)) << c.row << " " << c.length << ": one row down";
    EXPECT_EQ(e.screen.scrollCount() - scrolls, lastRow == 24 ? 1u : 0u) << c.row << " " << c.length;
  }
  // Back inside the line, onto the first character of the next row.
  Editing e(7, 3);
  e.type(std::string(100, 'y'));
  for (int i = 0; i < 22; ++i) e.key(ext(scan::kLeft));
  EXPECT_EQ(e.screen.row(), 8);
  EXPECT_EQ(e.screen.column(), 1);
}

TEST(LineEditor, EntryStartsOnTheNextRowWhenThePromptFilledItsRow) {
  ScreenModel m;
  m.clear();
  m.placeCursor(3, 81);
  LineEditor editor(&m);
  editor.feed(Key::character('a'));
  EXPECT_EQ(m.cell(4, 1), 'a');
}

TEST(LineEditor, EnterAcceptsAndBreakKeysBreak) {
  Editing e;
  e.type("abc");
  e.key(ext(scan::kLeft));
  EXPECT_EQ(e.key(chr(13)).action, LineEditor::Action::kAccept);
  EXPECT_EQ(e.screen.column(), 5);  // the cursor stays where it is
  EXPECT_EQ(e.key(chr(3)).action, LineEditor::Action::kBreak);
  EXPECT_EQ(e.key({Key::Kind::kBreak, 0}).action, LineEditor::Action::kBreak);
  EXPECT_EQ(e.key(chr(20)).action, LineEditor::Action::kToggleLegend);
}

// Groups typed and Backspaces, drawn once at the end of a burst, leave the
// line, the cursor and every row as drawing each in turn does: in either
// mode, near the limit, and where the line wraps and scrolls the window.
TEST(LineEditor, AHeldBurstEndsAsDrawnInTurn) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    // Half of them on the window's last rows, where a longer line scrolls.
    const int row = round % 2 ? 21 + static_cast<int>(random() % 4) : 1 + static_cast<int>(random() % 24);
    const int column = 1 + static_cast<int>(random() % 80);
    Editing one(row, column), held(row, column);
    const bool insertMode = random() % 2;
    const std::string start(random() % 250, 'p');
    const unsigned lefts = random() % 40;
    for (Editing* e : {&one, &held}) {
      if (insertMode) e->key(ext(scan::kInsert));
      e->editor.insert(start);
      for (unsigned i = 0; i < lefts; ++i) e->key(ext(scan::kLeft));
    }
    std::vector<std::string> burst;
    for (unsigned n = 1 + random() % 30; n > 0; --n)
      burst.push_back(random() % 3 ? std::string(1 + random() % 16, static_cast<char>('a' + random() % 26))
                                   : std::string(1 + random() % 20, '\b'));
    held.editor.holdDrawing();
    for (Editing* e : {&one, &held})
      for (const std::string& group : burst)
        if (group[0] == '\b')
          e->editor.backspaces(group.size());
        else
          e->editor.insert(group);
    held.editor.drawHeld();
    const std::string what = "round " + std::to_string(round);
    ASSERT_EQ(held.editor.line(), one.editor.line()) << what;
    ASSERT_EQ(held.screen.scrollCount(), one.screen.scrollCount()) << what;
    ASSERT_EQ(std::make_pair(held.screen.row(), held.screen.column()), std::make_pair(one.screen.row(), one.screen.column()))
        << what;
    for (int r = 1; r <= 25; ++r) ASSERT_EQ(held.row(r), one.row(r)) << what << ", row " << r;
  }
}

}  // namespace kromatik

namespace kromatik {

// A run of Backspaces taken at once leaves the line, the edit position and
// every cell, cursor and scroll of the screen as the same keys one by one:
// at the end, mid-line, past the line's start, across a row's end and on
// the window's last row.
TEST(LineEditor, BackspacesAtOnceEndAsOneByOne) {
  const struct {
    int row, column;
    std::size_t length, position, count;
  } cases[] = {
      {5, 3, 10, 10, 4},  {5, 3, 10, 5, 3},   {5, 3, 10, 2, 5},  {5, 3, 10, 0, 3},  {5, 3, 10, 4, 40},
      {5, 70, 30, 30, 20}, {5, 70, 30, 15, 12}, {24, 39, 42, 42, 1}, {24, 39, 42, 42, 5}, {23, 60, 60, 50, 30},
  };
  for (const auto& c : cases) {
    const auto prepared = [&](Editing& e) {
      std::string text;
      for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
      e.type(text);
      for (std::size_t i = c.position; i < c.length; ++i) e.key(ext(scan::kLeft));
    };
    Editing one(c.row, c.column), all(c.row, c.column);
    prepared(one);
    prepared(all);
    for (std::size_t i = 0; i < c.count; ++i) one.key(chr(8));
    all.editor.backspaces(c.count);
    const std::string what = std::to_string(c.length) + " long, at " + std::to_string(c.position) + ", " +
                             std::to_string(c.count) + " Backspaces";
    EXPECT_EQ(all.editor.line(), one.editor.line()) << what;
    EXPECT_EQ(all.editor.position(), one.editor.position()) << what;
    EXPECT_EQ(all.screen.scrollCount(), one.screen.scrollCount()) << what;
    EXPECT_EQ(std::make_pair(all.screen.row(), all.screen.column()), std::make_pair(one.screen.row(), one.screen.column()))
        << what;
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(all.row(r), one.row(r)) << what << ", row " << r;
  }
}

}  // namespace kromatik
