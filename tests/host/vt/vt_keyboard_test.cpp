#include "host/vt/vt_keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace kromatik {

namespace {

// Bytes at chosen moments on a clock of its own; a read that a signal
// interrupts comes back empty at its moment, before its time is up.
class ScriptedBytes final : public ByteSource {
 public:
  struct Step {
    long long atMs;
    std::string bytes;  // empty: a signal
  };
  explicit ScriptedBytes(std::deque<Step> steps) : steps_(std::move(steps)) {}

  InputEvent readBytes(std::uint8_t* buffer, int, int& count, int timeoutMs) override {
    count = 0;
    if (steps_.empty() || (timeoutMs >= 0 && steps_.front().atMs > now_ + timeoutMs)) {
      if (timeoutMs < 0) return InputEvent::kEnd;
      now_ += timeoutMs;
      return InputEvent::kNothing;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    now_ = std::max(now_, step.atMs);
    for (char c : step.bytes) buffer[count++] = static_cast<std::uint8_t>(c);
    return step.bytes.empty() ? InputEvent::kNothing : InputEvent::kInput;
  }
  long long nowMs() override { return now_; }

 private:
  std::deque<Step> steps_;
  long long now_ = 0;
};

std::vector<Key> keysOf(std::deque<ScriptedBytes::Step> steps) {
  ScriptedBytes source(std::move(steps));
  VtKeyboard keyboard(source, true);
  std::vector<Key> keys;
  while (keyboard.readKeys(keys, -1) != InputEvent::kEnd) {
  }
  return keys;
}

Key chr(std::uint8_t code) { return Key::character(code); }

}  // namespace

TEST(VtKeyboard, OnlyTheWaitsOwnTimeEndsAHeldSequence) {
  const Key left = Key::extended(scan::kLeft);
  const struct {
    const char* what;
    std::deque<ScriptedBytes::Step> steps;
    std::vector<Key> keys;
  } cases[] = {
      {"ESC, a signal 5 ms later, [D 3 ms after it",
       {{0, "abc"}, {10, "\x1b"}, {15, ""}, {18, "[D"}},
       {chr('a'), chr('b'), chr('c'), left}},
      {"a signal inside a UTF-8 character", {{0, "a\xc3"}, {5, ""}, {8, "\xa9" "b"}}, {chr('a'), chr(130), chr('b')}},
      {"signals until the wait runs out: Esc, then the rest typed",
       {{0, "\x1b"}, {10, ""}, {20, ""}, {29, ""}, {40, "[D"}},
       {chr(27), chr('['), chr('D')}},
      {"the wait starts afresh after every byte", {{0, "\x1b"}, {25, "["}, {50, "D"}}, {left}},
      {"the rest after the wait: Esc and keys", {{0, "\x1b"}, {31, "[D"}}, {chr(27), chr('['), chr('D')}},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOf(c.steps), c.keys) << c.what;
}

// The cursor's position, asked for: its answer is a reply, keys typed
// before it stay keys, and the same bytes at any other time are Ctrl+F3.
TEST(VtKeyboard, TheCursorsPositionIsAnAnswerOnlyWhileAskedFor) {
  ScriptedBytes asked({{0, "ab"}, {5, "\x1b[1;5R"}, {6, "c"}});
  VtKeyboard keyboard(asked, true);
  std::vector<Key> typed;
  const std::optional<CursorPosition> at = keyboard.awaitPosition(200, typed);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->row, 1);
  EXPECT_EQ(at->column, 5);
  EXPECT_EQ(typed, (std::vector<Key>{chr('a'), chr('b')}));
  EXPECT_EQ(keysOf({{0, "\x1b[1;5R"}}), std::vector<Key>{Key::extended(scan::kCtrlF1 + 2)});
  ScriptedBytes silent({{300, "x"}});
  VtKeyboard waiting(silent, true);
  EXPECT_FALSE(waiting.awaitPosition(200, typed).has_value()) << "no answer within its time";
}

}  // namespace kromatik

namespace kromatik {

// An answer split after its ESC, as a slow link splits a write: while the
// answers are awaited the ESC waits for its rest and the answer is one,
// with no key; once they are not, the ESC is the Esc key, as always.
TEST(VtKeyboard, AnAnswerSplitAfterItsEscIsAnAnswerWhileAnswersAreAwaited) {
  for (const bool awaited : {true, false}) {
    ScriptedBytes source({{0, "\x1b"}, {60, "]12;rgb:ffff/ffff/ffff\x07"}});
    VtKeyboard keyboard(source, true);
    keyboard.answersAwaitedUntil(awaited ? 1000 : 0);
    std::vector<Key> keys;
    while (keyboard.readKeys(keys, -1) != InputEvent::kEnd) {
    }
    const std::vector<TerminalReply> replies = keyboard.popReplies();
    if (awaited) {
      EXPECT_TRUE(keys.empty());
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].colour, "rgb:ffff/ffff/ffff");
    } else {
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys.front(), Key::character(27));
      EXPECT_TRUE(replies.empty());
    }
  }
}

}  // namespace kromatik
