#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

class LineInput : public testing::Test {
 protected:
  void SetUp() override {
    std::string driver(96, 'd');
    dir_.write("CAR.DRV", driver);
    session_ = std::make_unique<TerminalSession>(Launch({}, dir_.path()));
    ASSERT_TRUE(session_->waitForRow(6, "?"));
    session_->settle();
  }
  void toMenu() {
    session_->send("car.drv\r");
    ASSERT_TRUE(session_->waitForRow(22, "Choose driver color scheme or option?")) << session_->screenText();
    session_->settle();
  }
  // Bytes the program writes for these keys.
  std::size_t costOf(std::string_view keys) {
    const std::size_t before = session_->output().size();
    session_->send(keys);
    session_->settle();
    return session_->output().size() - before;
  }

  TempDirectory dir_;
  std::unique_ptr<TerminalSession> session_;
};

}  // namespace

TEST_F(LineInput, EditingKeysAsTerminalsSendThem) {
  // Home, Right, Insert, Ctrl+Right past a word, Delete, End and Backspace.
  session_->send("cr.drvv");
  session_->send("\x1b[H\x1b[C\x1b[2~a\x1b[F\x7f");
  session_->settle();
  EXPECT_EQ(session_->row(6), "? car.drv");
  session_->send("\x1b[1;5D\x1b[1;5D\x1b[3~\r");  // Ctrl+Left twice, then Delete: "ar.drv"
  ASSERT_TRUE(session_->waitForRow(4, "ar.drv TurboLane driver file not found!")) << session_->screenText();
}

TEST_F(LineInput, EscAloneErasesWhileAnArrowIsOneKey) {
  session_->send("abc");
  session_->settle();
  session_->send("\x1b");
  session_->settle();
  EXPECT_EQ(session_->row(6), "?");
  session_->send("abc\x1b[Dx");  // Left arrow then overwrite
  session_->settle();
  EXPECT_EQ(session_->row(6), "? abx");
}

// rxvt sends Alt+Left as ESC before the whole sequence: one key, not an
// Esc that erases the entry.
TEST_F(LineInput, AnEscBeforeASequenceIsAltAndKeepsTheEntry) {
  session_->send("abc");
  ASSERT_TRUE(session_->waitForRow(6, "? abc"));
  const auto cursor = session_->cursor();
  session_->send("\x1b\x1b[D");
  session_->settle();
  EXPECT_EQ(session_->row(6), "? abc");
  EXPECT_EQ(session_->cursor(), cursor);
  session_->send("\x1b\x1b[11~");  // Alt+F1: the bell, the entry kept
  session_->settle();
  EXPECT_EQ(session_->row(6), "? abc");
  EXPECT_NE(session_->output().rfind('\a'), std::string::npos);
}

// A terminal left with a steady block cursor gets it back at the end: the
// program asks for the style as it first shows its own cursor, and the
// answer, which comes in among the keys, is never typed into the entry.
TEST(LineInputCursor, TheUsersCursorStyleIsGivenBack) {
  TempDirectory dir;
  Launch launch({}, dir.path());
  launch.terminalSetup = "\x1b[2 q";  // steady block
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("ab");
  ASSERT_TRUE(session.waitForRow(6, "? ab"));
  session.settle();
  EXPECT_EQ(session.row(6), "? ab");
  EXPECT_EQ(session.cursor(), std::make_pair(6, 5));
  session.send("\x1b");
  session.settle();
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0) << session.screenText();
  const std::string& out = session.output();
  EXPECT_EQ(out.find("\x1bP$q q\x1b\\"), out.rfind("\x1bP$q q\x1b\\")) << "asked once";
  EXPECT_GT(out.rfind("\x1b[2 q"), out.rfind("\x1b[3 q"));
  EXPECT_EQ(session.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_FALSE(session.cursorBlinks());
  EXPECT_TRUE(session.cursorVisible());
}

TEST_F(LineInput, RedoFromStartInTheFilePromptForm) {
  session_->send("a,b\r");
  ASSERT_TRUE(session_->waitForRow(9, "?"));
  session_->settle();
  EXPECT_EQ(session_->row(6), "? a,b");
  EXPECT_EQ(session_->row(7), "");
  EXPECT_EQ(session_->row(8), "Redo from start");
  EXPECT_EQ(session_->row(9), "?");
  EXPECT_EQ(session_->cursor(), std::make_pair(9, 3));
}

// An entry that fills row 24 to column 80 scrolls nothing, and neither does
// a Backspace there; the next character scrolls the window as it goes past
// the edge.
TEST_F(LineInput, AnEntryThatEndsInTheLastColumnOfRow24ScrollsNothing) {
  toMenu();
  session_->send("a,b\r");
  ASSERT_TRUE(session_->waitForRow(23, "Redo from start"));
  const std::string prompt = "Choose driver color scheme or option? ";
  const std::string title = session_->row(1);
  session_->send(std::string(42, 'x'));
  ASSERT_TRUE(session_->waitForRow(24, prompt + std::string(42, 'x'))) << session_->screenText();
  session_->settle();
  EXPECT_EQ(session_->row(1), title);
  EXPECT_EQ(session_->cursor(), std::make_pair(24, 80));
  session_->send("\x7f");
  ASSERT_TRUE(session_->waitForRow(24, prompt + std::string(41, 'x'))) << session_->screenText();
  session_->settle();
  EXPECT_EQ(session_->row(1), title);
  EXPECT_EQ(session_->row(23), "Redo from start");
  EXPECT_EQ(session_->cursor(), std::make_pair(24, 80));
  session_->send("yz");
  ASSERT_TRUE(session_->waitForRow(24, "z")) << session_->screenText();
  EXPECT_EQ(session_->row(23), prompt + std::string(41, 'x') + "y");
  EXPECT_EQ(session_->cursor(), std::make_pair(24, 2));
}

TEST_F(LineInput, RedoFromStartInTheMenuForm) {
  toMenu();
  session_->send("a,b\r");
  ASSERT_TRUE(session_->waitForRow(23, "Redo from start"));
  session_->settle();
  EXPECT_EQ(session_->row(22), "Choose driver color scheme or option? a,b");
  EXPECT_EQ(session_->row(24), "Choose driver color scheme or option?");
  EXPECT_EQ(session_->cursor(), std::make_pair(24, 39));
  // One more refusal scrolls the window up by two rows.
  session_->send(",\r");
  ASSERT_TRUE(session_->waitForRow(23, "Redo from start"));
  session_->settle();
  EXPECT_EQ(session_->row(22), "Choose driver color scheme or option? ,");
  EXPECT_EQ(session_->row(24), "Choose driver color scheme or option?");
  EXPECT_EQ(session_->row(2), "Current driver file: car.drv");
}

TEST_F(LineInput, TheLineHolds255CharactersAndNoMore) {
  const std::string full(255, 'n');
  session_->send(full);
  session_->settle();
  const std::size_t bellsBefore = std::count(session_->output().begin(), session_->output().end(), '\a');
  session_->send("z");
  session_->send("\x1b[C");  // Right at the end of a full line rings too
  session_->settle();
  EXPECT_EQ(std::count(session_->output().begin(), session_->output().end(), '\a') - bellsBefore, 2);
  session_->send("\x1b[HN\r");  // overwriting inside it still works
  ASSERT_TRUE(session_->waitForScreenText("TurboLane driver file not found!")) << session_->screenText();
  session_->settle();
  // The name item does not fit after nothing: 255 characters from row 4.
  EXPECT_EQ(session_->row(4), "N" + std::string(79, 'n'));
  EXPECT_EQ(session_->row(7), std::string(15, 'n') + " TurboLane driver file not found!");
}

TEST_F(LineInput, ControlCharactersShowTheirGlyphs) {
  session_->send("\x01\x1a\x0f");  // Ctrl+A, Ctrl+Z, Ctrl+O go into the line
  session_->settle();
  EXPECT_EQ(session_->row(6), "? ☺→☼");
  const std::string& out = session_->output();
  for (char raw : {'\x01', '\x1a', '\x0f'}) EXPECT_EQ(out.find(raw), std::string::npos);
}

TEST(LineInputLocale, WithoutUtf8CodesShowAsAPlainSubstitute) {
  TempDirectory dir;
  TerminalSession session(Launch({}, dir.path()).with("LANG", "C"));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("a\x01\xc3\xa9z");  // Ctrl+A goes in; UTF-8 is no key in this locale
  session.settle();
  EXPECT_EQ(session.row(6), "? a?z");
  for (unsigned char c : session.output()) EXPECT_LT(c, 0x80);
}

// A UTF-8 sequence cut short by the next byte costs only itself: the
// byte that broke it is a character of its own, and the next is whole.
TEST_F(LineInput, ACutShortCharacterLeavesTheNextWhole) {
  session_->send("\xe2\x41\xc3\xa9\x42");
  ASSERT_TRUE(session_->waitForRow(6, "? A\xc3\xa9" "B")) << session_->screenText();
}

TEST_F(LineInput, CursorShapeFollowsTheMode) {
  EXPECT_TRUE(session_->cursorVisible());
  EXPECT_EQ(session_->cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  session_->send("\x1b[2~");
  session_->settle();
  EXPECT_EQ(session_->cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  session_->send("x\x1b[D");  // Left returns to overwrite mode
  session_->settle();
  EXPECT_EQ(session_->cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  session_->send("quit\x1b[F\r");
}

TEST_F(LineInput, TypingCostsOnlyWhatChanged) {
  session_->send("abcdef");
  session_->settle();
  EXPECT_LE(costOf("g"), 4u);
  const std::size_t inserted = costOf("\x1b[H\x1b[2~x");
  EXPECT_LE(inserted, 40u);
  EXPECT_EQ(session_->row(6), "? xabcdefg");
  EXPECT_LE(costOf("\x7f"), 20u);
  EXPECT_EQ(session_->row(6), "? abcdefg");
}

// The legend's shown state lasts for the run, but a clear blanks row 25
// with the rest of the screen: on the next screen its row is blank, the
// next Ctrl+T hides it (the row stays blank) and the one after shows it.
TEST_F(LineInput, AClearBlanksTheLegendsRowAndItsStateStays) {
  const std::string legend = "1       2       3       4       5       6       7       8       9       10";
  session_->send("\x14");  // Ctrl+T
  ASSERT_TRUE(session_->waitForRow(25, legend));
  EXPECT_EQ(session_->cursor(), std::make_pair(6, 3));
  toMenu();
  EXPECT_EQ(session_->row(25), "");
  session_->send("\x14");
  session_->settle();
  EXPECT_EQ(session_->row(25), "");
  session_->send("\x14");
  ASSERT_TRUE(session_->waitForRow(25, legend));
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// A paste goes into the line in groups of up to 16 characters, and a group
// that would take the line past 255 is refused whole, with one bell.
TEST(LineInputRuns, APasteTakesNoMoreThanTheRoomItWasGiven) {
  TempDirectory dir;
  const struct {
    std::size_t room, pasted, taken;
  } cases[] = {{16, 17, 16}, {10, 16, 0}, {10, 17, 1}};
  for (const auto& c : cases) {
    TerminalSession session(Launch({}, dir.path()));
    ASSERT_TRUE(session.waitForRow(6, "?"));
    session.settle();
    const std::string screen = session.screenText();
    const auto count = [&](char letter) {  // in the entry: what the screen shows beyond the prompt's own
      const std::string text = session.screenText();
      return std::count(text.begin(), text.end(), letter) - std::count(screen.begin(), screen.end(), letter);
    };
    const std::size_t before = 255 - c.room;
    for (std::size_t sent = 0; sent < before; sent += 16) {
      session.send(std::string(std::min<std::size_t>(16, before - sent), 'x'));
      session.settle(30);
    }
    session.settle();
    const std::size_t bellsBefore = std::count(session.output().begin(), session.output().end(), '\a');
    session.send(std::string(c.pasted, 'y'));
    session.settle();
    EXPECT_EQ(count('x'), static_cast<long>(before)) << c.room;
    EXPECT_EQ(count('y'), static_cast<long>(c.taken)) << c.room << " " << c.pasted;
    EXPECT_EQ(std::count(session.output().begin(), session.output().end(), '\a') - bellsBefore, 1u) << c.pasted;
  }
}

// Keys that come in one burst with a break are not put into the line
// before the break is seen, those before it in the burst neither: the
// break acts on the line as it stood. Keys typed before the burst stay.
TEST(LineInputRuns, KeysInTheBurstOfABreakStayOutOfTheLine) {
  TempDirectory dir;
  TerminalSession session(Launch({}, dir.path()));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("ab");
  ASSERT_TRUE(session.waitForRow(6, "? ab"));
  session.send("cd\x1b\x03" "ef");  // Alt+Ctrl+C, the break key's stand-in, amid the typing
  ASSERT_TRUE(session.waitForRow(7, "Hit any key to return to system")) << session.screenText();
  EXPECT_EQ(session.row(6), "? ab*Break*");
}

// Several characters put in or taken out mid-line in one paint move the
// rest of the row by exactly that many, with the count in one ICH or DCH.
TEST(LineInputRuns, ManyCharactersInOrOutMidLineShiftTheRowByTheirCount) {
  TempDirectory dir;
  TerminalSession session(Launch({}, dir.path()));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  // A tail long enough that moving it costs less than writing it again.
  const std::string tail = "fghijklmnopqrstuvwxyz0123456789";
  session.send("abcde" + tail + "\x1b[H\x1b[C\x1b[C");
  session.settle();
  std::size_t from = session.output().size();
  session.send("\x1b[3~\x1b[3~\x1b[3~");  // three Deletes in one burst
  ASSERT_TRUE(session.waitForRow(6, "? ab" + tail)) << session.screenText();
  session.settle();
  EXPECT_NE(session.output().find("\x1b[3P", from), std::string::npos) << session.output().substr(from);
  EXPECT_EQ(session.cursor(), std::make_pair(6, 5));
  from = session.output().size();
  session.send("\x1b[2~XYZ");  // Insert, then a group of three
  ASSERT_TRUE(session.waitForRow(6, "? abXYZ" + tail)) << session.screenText();
  session.settle();
  EXPECT_NE(session.output().find("\x1b[3@", from), std::string::npos) << session.output().substr(from);
  EXPECT_EQ(session.cursor(), std::make_pair(6, 8));
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// An entry that ends exactly in column 80 leaves the cursor past the right
// edge, shown on its last character, and Enter's line end moves down one
// row only: on the file prompt's row as on the menu's, with no scroll.
TEST_F(LineInput, AnEntryEndingInColumn80AddsNoRow) {
  session_->send("a," + std::string(76, 'b'));
  session_->settle();
  EXPECT_EQ(session_->cursor(), std::make_pair(6, 80));
  session_->send("\r");
  // The file prompt's form: the entry's line end, a line end, the words.
  ASSERT_TRUE(session_->waitForRow(8, "Redo from start")) << session_->screenText();
  EXPECT_EQ(session_->row(7), "");
  EXPECT_EQ(session_->row(9), "?");
  session_->send(std::string(78, 'c'));
  session_->settle();
  EXPECT_EQ(session_->cursor(), std::make_pair(9, 80));
  session_->send("\x1b");  // Esc: the entry erased
  session_->settle();
  toMenu();
  const std::string title = session_->row(1);
  session_->send("a," + std::string(40, 'z') + "\r");
  ASSERT_TRUE(session_->waitForRow(23, "Redo from start")) << session_->screenText();
  EXPECT_EQ(session_->row(24), "Choose driver color scheme or option?");
  EXPECT_EQ(session_->row(1), title) << "the screen scrolled";
}

}  // namespace kromatik::e2e
