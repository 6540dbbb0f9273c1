#include "services/screen/console.h"

#include <gtest/gtest.h>

#include <memory>

#include <optional>

#include "tests/fake_terminal.h"
#include "tests/screen_text.h"

namespace kromatik {

namespace {

// A terminal set up by each test, then a console started on it.
struct OnTerminal {
  FakeTerminal terminal;
  FakePrinter printer;
  std::unique_ptr<Console> console;
  Console& start() {
    console = std::make_unique<Console>(terminal, printer);
    return *console;
  }
};

}  // namespace

TEST(Console, FirstOutputStartsWhereTheShellLeftTheCursor) {
  OnTerminal t;
  t.terminal.cursor = CursorPosition{3, 1};
  Console& console = t.start();
  console.printText("C:\\GAMES");
  console.newLine();
  console.flush();  // shown: only now is the terminal asked where its cursor is
  EXPECT_EQ(t.terminal.cursorQueries, 1);
  EXPECT_EQ(rowText(console.screen(), 3), "C:\\GAMES");
  EXPECT_FALSE(console.screen().touched(1, 1));  // the shell's text stays
  EXPECT_EQ(console.screen().row(), 4);
}

TEST(Console, OnRow25TheWindowScrollsBeforeTheFirstOutput) {
  OnTerminal t;
  t.terminal.cursor = CursorPosition{25, 1};
  Console& console = t.start();
  console.printText("listing");
  console.flush();
  EXPECT_EQ(rowText(console.screen(), 24), "listing");
  EXPECT_EQ(console.screen().scrollCount(), 1u);
}

TEST(Console, OnATallerTerminalItsTextMovesUpFirst) {
  OnTerminal t;
  t.terminal.size = {60, 100};
  t.terminal.cursor = CursorPosition{40, 1};
  Console& console = t.start();
  console.printText("x");
  console.flush();
  EXPECT_EQ(t.terminal.screenBytes.substr(0, 22), "\x1b[60;1H" + std::string(15, '\n'));  // row 40 becomes row 25
  EXPECT_EQ(rowText(console.screen(), 24), "x");
}

TEST(Console, WithoutACursorReplyTheBottomRowIsAssumed) {
  OnTerminal t;
  t.terminal.cursor = std::nullopt;
  Console& console = t.start();
  console.printText("x");
  console.flush();
  EXPECT_EQ(rowText(console.screen(), 24), "x");
}

TEST(Console, AClearScreenFirstAsksNothing) {
  OnTerminal t;
  t.terminal.cursor = std::nullopt;  // would put output at the bottom
  Console& console = t.start();
  console.clearScreen();
  console.printText("x");
  EXPECT_EQ(rowText(console.screen(), 1), "x");
  EXPECT_EQ(t.terminal.cursorQueries, 0);
}

// A listing that the next screen clears away before anything is shown (the
// direct run's) asks the terminal nothing and costs it nothing.
TEST(Console, OutputThatAClearWipesUnseenAsksNothing) {
  OnTerminal t;
  t.terminal.cursor = CursorPosition{10, 1};
  Console& console = t.start();
  console.printText("C:\\");
  console.newLine();
  for (int i = 0; i < 5; ++i) console.printText("CAR     .DRV      ");
  EXPECT_EQ(console.currentColumn(), 19);  // the listing's line rule still works
  console.clearScreen();
  console.printText("menu");
  console.flush();
  EXPECT_EQ(t.terminal.cursorQueries, 0);
  EXPECT_EQ(rowText(console.screen(), 1), "menu");
  EXPECT_EQ(t.terminal.screenBytes.find("CAR"), std::string::npos);
}

TEST(Console, RedirectedOutputUsesTheStreamColumnAndNeverBreaksAnItem) {
  OnTerminal t;
  t.terminal.outputConsole = false;
  Console& console = t.start();
  console.clearScreen();  // works on the screen; nothing goes to the stream
  console.printText(std::string(70, 'a'));
  console.printText(std::string(20, 'b'));  // does not fit: a line end first
  console.printText(std::string(100, 'c'));  // longer than a row: never broken
  console.newLine();
  console.printText(std::string(70, 'd'));
  console.printText(std::string(10, 'e'));  // from column 71 it fits exactly
  console.newLine();
  console.printText(std::string(71, 'f'));
  console.printText(std::string(10, 'g'));  // from column 72 it does not
  console.newLine();
  console.printText("\x1b]0;title\x07\x9b" "6n");
  console.flush();
  EXPECT_EQ(t.terminal.stream, std::string(70, 'a') + "\r\n" + std::string(20, 'b') + "\r\n" + std::string(100, 'c') +
                                 "\r\n" + std::string(70, 'd') + std::string(10, 'e') + "\r\n" + std::string(71, 'f') +
                                 "\r\n" + std::string(10, 'g') + "\r\n" + "←]0;title•" + "¢6n");
  EXPECT_EQ(t.terminal.stream.find('\x1b'), std::string::npos);
  EXPECT_EQ(console.currentColumn(), 14);  // 13 characters written
}

TEST(Console, APrinterThatFailsFailsTheOutputOperation) {
  OnTerminal t;
  Console& console = t.start();
  console.clearScreen();
  console.setPrinterEcho(true);
  console.printText("ab");
  console.newLine();
  EXPECT_EQ(t.printer.printed, "ab\r\n");
  t.printer.failWith = kOutOfPaper;
  try {
    console.printText("cd");
    ADD_FAILURE() << "no failure";
  } catch (const ServiceFailure& failure) {
    EXPECT_EQ(failure.code(), kOutOfPaper);
  }
}

}  // namespace kromatik
