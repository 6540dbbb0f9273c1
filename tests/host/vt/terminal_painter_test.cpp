#include "host/vt/terminal_painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/glyphs.h"
#include "tests/without_background_erase.h"

namespace kromatik {

namespace {

// A real terminal emulator that shows whatever the painter sends.
class Emulator {
 public:
  Emulator(int rows, int columns) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  char32_t codePoint(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c.chars[0] ? c.chars[0] : U' ';
  }
  // The background as 0xRRGGBB, or -1 - index for a palette colour.
  long background(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    if (VTERM_COLOR_IS_INDEXED(&c.bg)) return -1 - c.bg.indexed.idx;
    return c.bg.rgb.red << 16 | c.bg.rgb.green << 8 | c.bg.rgb.blue;
  }
  bool defaultBackground(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  }
  std::pair<int, int> cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
  }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};


void expectShows(const Emulator& emulator, const ScreenModel& model, int rows, int columns) {
  for (int r = 1; r <= std::min(rows, 25); ++r)
    for (int c = 1; c <= std::min(columns, 80); ++c)
      if (model.touched(r, c)) {
        ASSERT_EQ(emulator.codePoint(r, c), glyphCodePoint(model.cell(r, c))) << r << "," << c;
      }
}

}  // namespace

TEST(TerminalPainter, WhatTheTerminalShowsMatchesTheModelAfterAnyChanges) {
  for (auto [rows, columns] : {std::pair{25, 80}, std::pair{12, 40}, std::pair{60, 200}}) {
    std::mt19937 random(7);
    Emulator emulator(rows, columns);
    TerminalPainter painter({});
    painter.resize(rows, columns);
    ScreenModel model;
    model.clear();
    for (int round = 0; round < 300; ++round) {
      switch (random() % 6) {
        case 0: model.clear(); break;
        case 1: model.newLine(); break;
        case 2: model.placeCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 80)); break;
        default: {
          std::string item(random() % 90, ' ');
          for (char& ch : item) ch = static_cast<char>(random() % 3 ? 'a' + random() % 26 : random() % 256);
          model.writeItem(item);
        }
      }
      if (random() % 3 == 0) {
        emulator.feed(painter.paint(model, random() % 2, CursorShape::kUnderline));
        expectShows(emulator, model, rows, columns);
      }
    }
    emulator.feed(painter.paint(model, true, CursorShape::kUnderline));
    expectShows(emulator, model, rows, columns);
    if (rows >= 25) {
      EXPECT_EQ(emulator.cursor(), std::make_pair(model.row(), std::min(model.column(), 80)));
    }
  }
}

TEST(TerminalPainter, ControlCodesGoOutAsGlyphsOnly) {
  TerminalPainter painter({});
  ScreenModel model;
  model.clear();
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  model.writeItem(all);
  const std::string bytes = painter.paint(model, false, CursorShape::kUnderline);
  // Everything but the painter's own sequences: no C0 but CR and LF, no DEL,
  // and in UTF-8 no lone C1 byte.
  std::string stripped;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      i = bytes.find_first_of("HJKmrCqlh", i + 2);
      continue;
    }
    stripped += bytes[i];
  }
  for (char c : stripped) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || u == '\r' || u == '\n') << int(u);
    EXPECT_NE(u, 0x7F);
  }
  Emulator emulator(25, 80);
  emulator.feed(bytes);
  expectShows(emulator, model, 25, 80);
  TerminalTraits noUtf8;
  noUtf8.utf8 = false;
  TerminalPainter plain(noUtf8);
  for (unsigned char c : plain.paint(model, false, CursorShape::kUnderline)) EXPECT_LT(c, 0x80);
}

TEST(TerminalPainter, CostsOnlyWhatChanged) {
  TerminalPainter painter({});
  ScreenModel model;
  model.clear();
  for (int r = 0; r < 20; ++r) {
    model.writeItem("Some text of a menu row " + std::to_string(r));
    model.newLine();
  }
  const std::string first = painter.paint(model, false, CursorShape::kUnderline);
  // The same screen drawn again after a clear costs nothing.
  model.clear();
  for (int r = 0; r < 20; ++r) {
    model.writeItem("Some text of a menu row " + std::to_string(r));
    model.newLine();
  }
  EXPECT_EQ(painter.paint(model, false, CursorShape::kUnderline), "");
  // One character typed at the cursor with the cursor shown: the character.
  painter.paint(model, true, CursorShape::kUnderline);
  model.writeChars("x");
  EXPECT_EQ(painter.paint(model, true, CursorShape::kUnderline), "x");
  EXPECT_LT(first.size(), 20u * 28 * 12 / 10);
}

// Swatches colour blank cells only; the erases around them stay black, and a
// swatch overwritten by text or scrolled away leaves no colour behind.
TEST(TerminalPainter, SwatchesColourTheirCellsAndNothingElse) {
  const struct {
    ColourDepth depth;
    long orange, green;  // what the two swatches show
  } cases[] = {
      {ColourDepth::kTrue, 0xDCA064, 0x00503C},
      {ColourDepth::k256, -1 - (16 + 36 * 4 + 6 * 3 + 1), -1 - (16 + 6 * 1 + 1)},
  };
  for (const auto& c : cases) {
    TerminalTraits traits;
    traits.colours = c.depth;
    TerminalPainter painter(traits);
    Emulator emulator(25, 80);
    ScreenModel model;
    model.clear();
    model.writeItem("[C]elica (Orange Gold)");
    for (int column = 30; column < 34; ++column) model.setSwatch(1, column, 0xDCA064);
    for (int column = 35; column < 39; ++column) model.setSwatch(1, column, 0x00503C);
    model.setSwatch(1, 2, 0xFF0000);  // not a blank: stays as it is
    model.newLine();
    model.writeItem("next row");
    const std::string bytes = painter.paint(model, true, CursorShape::kUnderline);
    emulator.feed(bytes);
    expectShows(emulator, model, 25, 80);
    // The black gap between the two is stepped over, not written with two
    // colour changes.
    const std::size_t first = bytes.find("\x1b[48;");
    const std::size_t second = bytes.find("\x1b[48;", first + 1);
    ASSERT_NE(second, std::string::npos) << testing::PrintToString(bytes);
    EXPECT_EQ(bytes.substr(first, second - first).find("\x1b[40m"), std::string::npos) << testing::PrintToString(bytes);
    EXPECT_EQ(emulator.background(1, 29), -1) << "black";
    for (int column = 30; column < 34; ++column) EXPECT_EQ(emulator.background(1, column), c.orange) << column;
    EXPECT_EQ(emulator.background(1, 34), -1);
    for (int column = 35; column < 39; ++column) EXPECT_EQ(emulator.background(1, column), c.green) << column;
    for (int column : {1, 2, 39, 80}) EXPECT_EQ(emulator.background(1, column), -1) << column;
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(emulator.background(2, column), -1) << column;
    EXPECT_EQ(emulator.cursor(), std::make_pair(2, 9));

    model.placeCursor(1, 30);
    model.writeChars("ab");  // text replaces a swatch
    for (int i = 0; i < 24; ++i) model.newLine();  // the rest scrolls away
    emulator.feed(painter.paint(model, false, CursorShape::kUnderline));
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) ASSERT_EQ(emulator.background(row, column), -1) << row << "," << column;
  }
}

// The cursor's style and colour: asked for and set as the cursor first
// shows, given back at the end as the terminal had them.
TEST(TerminalPainter, TheUsersCursorIsAskedForAndGivenBack) {
  const struct {
    bool linuxConsole;
    int reported;        // -1: no answer came
    const char* colour;  // "": no answer came
    const char* restore;
  } cases[] = {
      {false, 2, "rgb:ffff/0000/0000", "\x1b[2 q\x1b]12;rgb:ffff/0000/0000\x07"},
      {false, 2, "", "\x1b[2 q\x1b]112\x07"},
      {false, -1, "", "\x1b[0 q\x1b]112\x07"},
      {true, -1, "", "\x1b[?0c"},
  };
  for (const auto& c : cases) {
    TerminalTraits traits;
    traits.linuxConsole = c.linuxConsole;
    TerminalPainter painter(traits);
    ScreenModel model;
    model.clear();
    const std::string first = painter.paint(model, true, CursorShape::kUnderline);
    EXPECT_EQ(first.find("\x1bP$q q\x1b\\\x1b]12;?\x07") != std::string::npos, !c.linuxConsole);
    EXPECT_EQ(first.find("\x1b]12;#aaaaaa\x07") != std::string::npos, !c.linuxConsole);
    if (!c.linuxConsole) {
      EXPECT_LT(first.find("\x1bP$q"), first.find("\x1b[3 q")) << "asked before the shape changes";
    }
    if (!c.linuxConsole) {
      EXPECT_LT(first.find("\x1b]12;?"), first.find("\x1b]12;#")) << "asked before the colour changes";
    }
    if (c.reported >= 0) painter.setUserCursorStyle(c.reported);
    if (*c.colour) painter.setUserCursorColour(c.colour);
    EXPECT_EQ(painter.paint(model, true, CursorShape::kHalfBlock).find("\x1bP"), std::string::npos) << "asked once";
    const std::string emergency = painter.emergencyRestore();
    EXPECT_NE(emergency.find(c.restore), std::string::npos) << c.restore;
    const std::string end = painter.finish(model);
    EXPECT_NE(end.find(c.restore), std::string::npos) << c.restore;
  }
  TerminalPainter unshown({});
  ScreenModel model;
  model.clear();
  unshown.paint(model, false, CursorShape::kUnderline);
  EXPECT_EQ(unshown.finish(model).find(" q"), std::string::npos) << "nothing asked, nothing to give back";
}

// The cheapest motion that surely gets there: each edit shows exactly on a
// real terminal and costs at most its changed cells and a few bytes.
TEST(TerminalPainter, EditsMoveTheCursorByTheShortestSureWay) {
  const struct {
    const char* what;
    int startRow, startColumn;  // where the entry starts
    std::string before;         // the entry
    int atRow, atColumn;        // where the cursor stood before the edit
    std::function<void(ScreenModel&)> edit;
    std::size_t most;           // bytes the edit may cost
  } cases[] = {
      {"Backspace at the end", 6, 3, "abc", 6, 6,
       [](ScreenModel& m) {
         m.placeCursor(6, 5);
         m.writeChars(" ");
         m.placeCursor(6, 5);
       },
       3},
      {"insert in the middle of a long entry", 6, 3, std::string(61, 'a'), 6, 33,
       [](ScreenModel& m) {
         m.placeCursor(6, 33);
         m.writeChars("x" + std::string(31, 'a'));
         m.placeCursor(6, 34);
       },
       32 + 8},
      {"delete in the middle of a wrapped entry, back to the row above", 23, 3, std::string(100, 'b'), 23, 70,
       [](ScreenModel& m) {
         m.placeCursor(23, 70);
         m.writeChars(std::string(32, 'c') + " ");  // to row 24, column 23
         m.placeCursor(23, 70);
       },
       33 + 2 + 8},  // the cells, the next row's start, the way back
      {"the last column from the pending wrap", 6, 1, std::string(80, 'd'), 6, 81,
       [](ScreenModel& m) { m.placeCursor(6, 80); },
       8},
      {"an entry on row 24 that scrolls the window", 24, 3, std::string(70, 'e'), 24, 73,
       [](ScreenModel& m) {
         m.writeChars(std::string(20, 'f'));  // wraps: the window scrolls once
       },
       20 + 30},
  };
  for (const auto& c : cases) {
    Emulator emulator(25, 80);
    TerminalPainter painter({});
    ScreenModel model;
    model.clear();
    model.placeCursor(c.startRow, c.startColumn);
    model.writeChars(c.before);
    model.placeCursor(c.atRow, c.atColumn);
    emulator.feed(painter.paint(model, true, CursorShape::kUnderline));
    c.edit(model);
    const std::string bytes = painter.paint(model, true, CursorShape::kUnderline);
    emulator.feed(bytes);
    expectShows(emulator, model, 25, 80);
    EXPECT_EQ(emulator.cursor(), std::make_pair(model.row(), std::min(model.column(), 80))) << c.what;
    EXPECT_LE(bytes.size(), c.most) << c.what << ": " << testing::PrintToString(bytes);
  }
}

}  // namespace kromatik

namespace kromatik {

// From the pending wrap after column 80, a move to the start of the next
// row: the terminal holds the cursor on column 80, not on column 81.
TEST(TerminalPainter, AMoveFromThePendingWrapLandsWhereTheModelSays) {
  for (int column = 1; column <= 9; ++column) {
    Emulator emulator(25, 80);
    TerminalPainter painter({});
    ScreenModel model;
    model.clear();
    model.placeCursor(6, 1);
    model.writeChars(std::string(80, 'd'));  // the cursor waits past column 80
    emulator.feed(painter.paint(model, true, CursorShape::kUnderline));
    model.placeCursor(7, column);
    emulator.feed(painter.paint(model, true, CursorShape::kUnderline));
    EXPECT_EQ(emulator.cursor(), std::make_pair(7, column)) << column;
  }
}

}  // namespace kromatik

namespace kromatik {

// A new screen whose first rows are those the terminal shows keeps them:
// only the rows that differ cost bytes, and the picture is the model's.
TEST(TerminalPainter, ANewScreenKeepsTheRowsThatStay) {
  const auto screen = [](ScreenModel& model, const std::string& body) {
    model.clear();
    model.writeChars("TurboLane Pocarro Driver Color Utility v1.0");
    model.newLine();
    model.writeChars("Writes one of twelve colour schemes into a 96-byte TurboLane driver file.");
    model.newLine();
    model.newLine();
    model.writeChars(body);
  };
  Emulator emulator(25, 80);
  TerminalPainter painter({});
  ScreenModel model;
  screen(model, "Enter short filename of driver file including .DRV extension, type QUIT to exit.");
  emulator.feed(painter.paint(model, false, CursorShape::kUnderline));
  // The menu: most rows differ, the title and the notice do not.
  std::string menu = "Current driver file: car.drv";
  for (int row = 0; row < 14; ++row) menu += std::string(80 - (row == 0 ? 28 : 0), ' ') + "[" + std::to_string(row) + "] scheme";
  screen(model, menu);
  const std::string bytes = painter.paint(model, false, CursorShape::kUnderline);
  emulator.feed(bytes);
  expectShows(emulator, model, 25, 80);
  EXPECT_EQ(bytes.find("TurboLane Pocarro"), std::string::npos) << "the title rows were sent again";
  EXPECT_EQ(bytes.find("Writes one of"), std::string::npos) << "the notice was sent again";
}

}  // namespace kromatik

namespace kromatik {

// A character put in or taken out in the middle of a varied entry costs the
// terminal's insert or delete and the one character, within a row or where
// the tail wraps to the next, and the picture is the model's after each.
TEST(TerminalPainter, MidLineEditsUseTheTerminalsInsertAndDelete) {
  std::string entry;
  for (int i = 0; entry.size() < 100; ++i) entry += "drv" + std::to_string(i * 7) + "-";
  const struct {
    const char* what;
    std::size_t length;  // of the entry, from row 6 column 3
    bool insert;
    std::size_t most;
  } cases[] = {
      {"insert in a 60-character entry", 60, true, 8},
      {"delete in a 60-character entry", 60, false, 8},
      {"insert where the tail wraps", 100, true, 24},
      {"delete where the tail wraps", 100, false, 24},
  };
  for (const auto& c : cases) {
    std::string line = entry.substr(0, c.length);
    Emulator emulator(25, 80);
    TerminalPainter painter({});
    ScreenModel model;
    model.clear();
    model.placeCursor(6, 3);
    model.writeChars(line);
    const std::size_t at = 30;
    model.placeCursor(6, 3 + static_cast<int>(at));  // moved there with Left, as a user edits
    emulator.feed(painter.paint(model, true, CursorShape::kUnderline));
    const std::string before = line;
    if (c.insert)
      line.insert(at, "Q");
    else
      line.erase(at, 1);
    model.placeCursor(6, 3 + static_cast<int>(at));
    model.writeChars(line.substr(at));
    if (!c.insert) model.writeChars(" ");
    model.placeCursor(6, (c.insert ? 4 : 3) + static_cast<int>(at));
    const std::string bytes = painter.paint(model, true, CursorShape::kUnderline);
    emulator.feed(bytes);
    expectShows(emulator, model, 25, 80);
    EXPECT_EQ(emulator.cursor(), std::make_pair(model.row(), model.column())) << c.what;
    // At most one insert or delete a row the entry covers.
    const std::size_t shifts = std::count(bytes.begin(), bytes.end(), '@') + std::count(bytes.begin(), bytes.end(), 'P');
    EXPECT_LE(shifts, c.length > 77 ? 2u : 1u) << c.what;
    EXPECT_LE(bytes.size(), c.most) << c.what << ": " << testing::PrintToString(bytes);
  }
}

// Where the terminal's description lacks background-colour erase, every
// blank of the console is written, so it shows the console's black and not
// the terminal's own background; where it lacks insert and delete of
// characters, neither is sent. Random paints with scrolls and shifted rows.
TEST(TerminalPainter, WhatTheDescriptionLacksIsNeverUsed) {
  const struct {
    bool backgroundErase, insertDelete;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    TerminalTraits traits;
    traits.backgroundErase = c.backgroundErase;
    traits.insertDelete = c.insertDelete;
    std::mt19937 random(11);
    Emulator emulator(25, 80);
    WithoutBackgroundErase noErase;
    TerminalPainter painter(traits);
    ScreenModel model;
    model.clear();
    bool shifted = false;
    for (int round = 0; round < 400; ++round) {
      const int row = 1 + static_cast<int>(random() % 24), column = 1 + static_cast<int>(random() % 60);
      switch (random() % 7) {
        case 0: model.clear(); break;
        case 1: case 2: model.newLine(); break;
        case 3: {  // a character put in or taken out mid-row, the rest moved
          std::string rest;
          for (int k = column; k <= 80; ++k) rest += static_cast<char>(model.cell(row, k));
          if (random() % 2) rest.insert(0, 1, 'Q'); else rest = rest.substr(1) + ' ';
          model.placeCursor(row, column);
          model.writeChars(rest.substr(0, static_cast<std::size_t>(81 - column)));
          break;
        }
        default: {
          std::string item(random() % 70, ' ');
          for (char& ch : item) ch = static_cast<char>(random() % 4 ? 'a' + random() % 26 : ' ');
          model.placeCursor(row, column);
          model.writeItem(item);
        }
      }
      if (random() % 2 == 0) continue;
      const std::string bytes = painter.paint(model, true, CursorShape::kUnderline);
      emulator.feed(c.backgroundErase ? bytes : noErase(bytes));
      expectShows(emulator, model, 25, 80);
      for (int r = 1; r <= 25 && !c.backgroundErase; ++r) {
        for (int k = 1; k <= 80; ++k) {
          if (model.touched(r, k)) {
            ASSERT_FALSE(emulator.defaultBackground(r, k)) << r << "," << k;
          }
        }
      }
      bool shift = false;
      for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
        shift |= end < bytes.size() && (bytes[end] == '@' || bytes[end] == 'P');
      }
      shifted |= shift;
      if (!c.insertDelete) {
        ASSERT_FALSE(shift) << testing::PrintToString(bytes);
      }
    }
    if (c.insertDelete) {
      EXPECT_TRUE(shifted) << "no paint shifted a row: the walk tests nothing of it";
    }
  }
}

// A shorter screen over a longer one (the file prompt over the menu): the
// rows that all turn blank down to the end go with one erase below, where
// the terminal ends with the console and erases with the background set;
// never on a taller terminal, whose rows below the console are not its own.
TEST(TerminalPainter, RowsThatTurnBlankToTheEndGoWithOneEraseBelow) {
  const struct {
    int rows;
    bool backgroundErase;
    std::size_t erasesBelow;
  } cases[] = {{25, true, 1}, {30, true, 0}, {25, false, 0}};
  for (const auto& c : cases) {
    TerminalTraits traits;
    traits.backgroundErase = c.backgroundErase;
    Emulator emulator(c.rows, 80);
    TerminalPainter painter(traits);
    painter.resize(c.rows, 80);
    ScreenModel model;
    model.clear();
    for (int r = 1; r <= 22; ++r) {
      model.placeCursor(r, 1);
      model.writeItem("menu row " + std::to_string(r));
    }
    emulator.feed(painter.paint(model, false, CursorShape::kUnderline));
    model.clear();
    for (int r = 1; r <= 6; ++r) {
      model.placeCursor(r, 1);
      model.writeItem(r == 2 ? "menu row 2" : "prompt row " + std::to_string(r));
    }
    const std::string bytes = painter.paint(model, true, CursorShape::kUnderline);
    emulator.feed(bytes);
    expectShows(emulator, model, c.rows, 80);
    std::size_t below = 0;
    for (std::size_t at = bytes.find("\x1b[J"); at != std::string::npos; at = bytes.find("\x1b[J", at + 1)) ++below;
    EXPECT_EQ(below, c.erasesBelow) << c.rows << " rows, bce " << c.backgroundErase;
    if (c.erasesBelow) {
      EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << testing::PrintToString(bytes);
    }
  }
}

// The common changes cost what a careful hand would send: a cell already
// right between two changed ones written again (1 byte, not ESC [ C), an
// erase from the first cell that needs it, and one erase below sent where
// the row before it ends.
TEST(TerminalPainter, TheCommonChangesCostWhatACarefulHandSends) {
  const struct {
    const char* what;
    std::vector<std::string> before, after;
    int cursorRow, cursorColumn;
    std::string bytes;
  } cases[] = {
      {"a row whose end matches the old row's, before blanks",
       {"", "", "", "Enter short filename of driver file including .DRV extension"},
       {"", "", "", "Current driver file: car.drv"},
       4, 29,
       "\rCurrent driver file: car.drv\x1b[K"},
      {"an entry erased", {"", "", "", "", "", "? abcde"}, {"", "", "", "", "", "? "}, 6, 3, "\x1b[5D\x1b[K"},
      // Blanks written leave the cursor past them; the erase does not.
      {"a short entry erased", {"", "", "", "", "", "? AB"}, {"", "", "", "", "", "? "}, 6, 3, "\b\b\x1b[K"},
      {"an entry with a blank erased", {"", "", "", "", "", "? A B"}, {"", "", "", "", "", "? "}, 6, 3, "\b\b\b\x1b[K"},
      {"an entry with two blanks erased", {"", "", "", "", "", "? A  B"}, {"", "", "", "", "", "? "}, 6, 3,
       "\x1b[4D\x1b[K"},
      {"three words erased", {"", "", "", "", "", "? A B C"}, {"", "", "", "", "", "? "}, 6, 3, "\x1b[5D\x1b[K"},
      {"a short screen over a long one",
       {"Title", "", "", "Current driver file: car.drv", "", "[3]50Z", "[C]elica", "[E]clipse", "", "Choose?"},
       {"Title", "", "", "Enter short filename of driver file.", "", "? "},
       6, 3,
       "\x1b[4HEnter short filename of driver file.\n\n\r?\x1b[J "},
  };
  for (const auto& c : cases) {
    TerminalTraits traits;
    traits.backgroundErase = true;
    traits.insertDelete = true;
    Emulator emulator(25, 80);
    TerminalPainter painter(traits);
    ScreenModel model;
    const auto show = [&](const std::vector<std::string>& rows, int row, int column) {
      model.clear();
      for (std::size_t r = 0; r < rows.size(); ++r) {
        model.placeCursor(static_cast<int>(r) + 1, 1);
        model.writeChars(rows[r]);
      }
      model.placeCursor(row, column);
      return painter.paint(model, true, CursorShape::kUnderline);
    };
    emulator.feed(show(c.before, static_cast<int>(c.before.size()), static_cast<int>(c.before.back().size()) + 1));
    const std::string bytes = show(c.after, c.cursorRow, c.cursorColumn);
    emulator.feed(bytes);
    expectShows(emulator, model, 25, 80);
    EXPECT_EQ(emulator.cursor(), std::make_pair(c.cursorRow, c.cursorColumn)) << c.what;
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

}  // namespace kromatik

namespace kromatik {

namespace {

// An entry of 60 characters from row 6 column 3, painted; then count
// characters put in (count > 0) or taken out (count < 0) at its 30th.
std::string shiftBytes(int count, int terminalColumns) {
  std::string line;
  for (int i = 0; line.size() < 60; ++i) line += "drv" + std::to_string(i * 7) + "-";
  line.resize(60);
  TerminalPainter painter({});
  painter.resize(25, terminalColumns);
  ScreenModel model;
  model.clear();
  model.placeCursor(6, 3);
  model.writeChars(line);
  painter.paint(model, true, CursorShape::kUnderline);
  if (count > 0)
    line.insert(30, static_cast<std::size_t>(count), 'Q');
  else
    line.erase(30, static_cast<std::size_t>(-count));
  model.placeCursor(6, 33);
  model.writeChars(line.substr(30) + std::string(count < 0 ? static_cast<std::size_t>(-count) : 0, ' '));
  model.placeCursor(6, 33 + std::max(count, 0));
  return painter.paint(model, true, CursorShape::kUnderline);
}

}  // namespace

// Two cells put in or taken out go with one sequence and its count; on a
// terminal wider than the console, where a shift would move cells past
// column 80 or bring the terminal's own in, none is sent.
TEST(TerminalPainter, AShiftOfTwoCellsHasItsCountAndNoneMovesPastColumn80) {
  EXPECT_NE(shiftBytes(2, 80).find("\x1b[2@"), std::string::npos) << testing::PrintToString(shiftBytes(2, 80));
  EXPECT_NE(shiftBytes(-2, 80).find("\x1b[2P"), std::string::npos) << testing::PrintToString(shiftBytes(-2, 80));
  for (const int count : {1, 2, -1, -2}) {
    const std::string bytes = shiftBytes(count, 100);
    EXPECT_EQ(bytes.find('@'), std::string::npos) << count << ": " << testing::PrintToString(bytes);
    EXPECT_EQ(bytes.find('P'), std::string::npos) << count << ": " << testing::PrintToString(bytes);
  }
}

}  // namespace kromatik
