/*
 * Puts bytes into a fake terminal, lets pump read them, and checks the two ways out of Keyboard:
 * requests through takeRequests and buffered keys through take. Taking a request clears it, so a
 * test that checks several fields of one result keeps a copy.
 */
#include "services/input/keyboard.h"

#include <gtest/gtest.h>

#include "tests/fake_terminal.h"

namespace kromatik {

TEST(KeyboardWatcher, ARequestMadeTwiceBeforeACheckCountsOnce) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.input = "\x1b\x10\x1b\x10";  // Ctrl+PrtSc twice
  keyboard.pump();
  const Requests requests = keyboard.takeRequests();
  EXPECT_TRUE(requests.echo);
  EXPECT_FALSE(keyboard.takeRequests().echo);
  // Not consumed outside a pause: pollKey reports 0 and 114 for each.
  EXPECT_EQ(keyboard.take()->text(), std::string("\0r", 2));
  // The length of 2 keeps the leading zero byte, and 'r' is 114. Both presses are buffered
  // although they made one request.
  EXPECT_EQ(keyboard.take()->text(), std::string("\0r", 2));
}

TEST(KeyboardWatcher, WhilePausedKeysAreConsumed) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  keyboard.setPaused(true);
  terminal.input = "\x1b\x13";  // Ctrl+Num Lock does nothing while paused
  keyboard.pump();
  EXPECT_FALSE(keyboard.takeRequests().any());
  terminal.input = "\x1b[2~";  // Insert is dropped without effect
  keyboard.pump();
  EXPECT_FALSE(keyboard.takeRequests().any());
  terminal.input = "x";  // any other key ends the pause and is dropped
  keyboard.pump();
  EXPECT_TRUE(keyboard.takeRequests().pause);
  terminal.input = "\x1b\x03";  // so does Ctrl+Break
  keyboard.pump();
  // One copy serves both checks: a second call would find the requests already cleared.
  const Requests requests = keyboard.takeRequests();
  EXPECT_TRUE(requests.pause);
  EXPECT_FALSE(requests.brk);
  EXPECT_FALSE(keyboard.take().has_value());
}

TEST(KeyboardWatcher, BreakAndPauseNeverReachTheBuffer) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  // The literal is split before b because "\x03b" would be read as the single character 0x3b.
  terminal.input = "a\x1b\x03" "b\x1b\x13";
  keyboard.pump();
  const Requests requests = keyboard.takeRequests();
  EXPECT_TRUE(requests.brk);
  EXPECT_TRUE(requests.pause);
  EXPECT_EQ(keyboard.take()->text(), "a");
  EXPECT_EQ(keyboard.take()->text(), "b");
  EXPECT_FALSE(keyboard.take().has_value());
}

TEST(KeyboardWatcher, TheTerminalGoingAwayIsAHangup) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal);
  terminal.inputEnds = true;
  keyboard.pump();
  EXPECT_TRUE(keyboard.takeRequests().hangup);
  EXPECT_TRUE(keyboard.ended());
}

}  // namespace kromatik
