/*
 * Feeds raw bytes to a FakeTerminal and checks how Keyboard sorts them. pump reads the waiting
 * input, after which popRequests hands over and clears the requests made since the last call, and
 * popKey takes buffered keys in order.
 */
#include "services/input/keyboard.h"

#include <gtest/gtest.h>

#include "tests/fake_terminal.h"

namespace kromatik {

TEST(KeyboardWatcher, ARequestMadeTwiceBeforeACheckCountsOnce) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal, terminal);
  terminal.input = "\x1b\x10\x1b\x10";  // Ctrl+PrtSc twice
  keyboard.pump();
  const Requests requests = keyboard.popRequests();
  EXPECT_TRUE(requests.echo);
  EXPECT_FALSE(keyboard.popRequests().echo);
  // Not consumed outside a pause: pollKey reports 0 and 114 for each.
  EXPECT_EQ(keyboard.popKey()->text(), std::string("\0r", 2));
  // The second press kept its own key although the two requests merged into one.
  EXPECT_EQ(keyboard.popKey()->text(), std::string("\0r", 2));
}

TEST(KeyboardWatcher, WhilePausedKeysAreConsumed) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal, terminal);
  keyboard.setPaused(true);
  terminal.input = "\x1b\x13";  // Ctrl+Num Lock does nothing while paused
  keyboard.pump();
  EXPECT_FALSE(keyboard.popRequests().any());
  terminal.input = "\x1b[2~";  // Insert is dropped without effect
  keyboard.pump();
  EXPECT_FALSE(keyboard.popRequests().any());
  terminal.input = "x";  // any other key ends the pause and is dropped
  keyboard.pump();
  EXPECT_TRUE(keyboard.popRequests().pause);
  // The keyboard still counts as paused here: popping the pause request did not end the pause,
  // which is why this break asks for pause and not breakKey.
  terminal.input = "\x1b\x03";  // so does Ctrl+Break
  keyboard.pump();
  const Requests requests = keyboard.popRequests();
  EXPECT_TRUE(requests.pause);
  EXPECT_FALSE(requests.breakKey);
  EXPECT_FALSE(keyboard.popKey().has_value());
}

TEST(KeyboardWatcher, BreakAndPauseNeverReachTheBuffer) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal, terminal);
  // The literal is split after \x03 because b would be read as another hex digit.
  terminal.input = "a\x1b\x03" "b\x1b\x13";
  keyboard.pump();
  const Requests requests = keyboard.popRequests();
  EXPECT_TRUE(requests.breakKey);
  EXPECT_TRUE(requests.pause);
  EXPECT_EQ(keyboard.popKey()->text(), "a");
  EXPECT_EQ(keyboard.popKey()->text(), "b");
  EXPECT_FALSE(keyboard.popKey().has_value());
}

TEST(KeyboardWatcher, TheTerminalGoingAwayIsAHangup) {
  FakeTerminal terminal;
  Keyboard keyboard(terminal, terminal);
  terminal.inputEnds = true;
  keyboard.pump();
  EXPECT_TRUE(keyboard.popRequests().hangup);
  // Still true after the hangup request has been popped.
  EXPECT_TRUE(keyboard.ended());
}

}  // namespace kromatik
