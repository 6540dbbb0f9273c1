#include "host/posix/terminal_description.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kromatik {
namespace {

// The sequence the entry gives a key, or empty.
std::string sent(const TerminalDescription& d, NeutralKey::Kind kind, std::uint8_t value) {
  const auto found = std::find_if(d.keys.begin(), d.keys.end(), [&](const DescribedKey& k) {
    return k.key.kind == kind && k.key.value == value;
  });
  return found == d.keys.end() ? std::string() : found->sequence;
}

// The terminals the README names, from the system's terminfo database (the
// Debian packages ncurses-base, ncurses-term and kitty-terminfo), including
// the extended number format ncurses 6 writes its own entries in.
TEST(TerminalDescription, TheEntriesOfTheTerminalsTried) {
  const struct {
    const char* term;
    bool backgroundErase, insertDelete;
    const char *keypadOn, *keypadOff, *insert, *home;
  } cases[] = {
      {"xterm-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1bOH"},
      {"screen", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~"},
      {"screen.xterm-256color", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~"},
      {"tmux-256color", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~"},
      {"st-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~"},
      {"xterm-kitty", false, true, "\x1b[?1h", "\x1b[?1l", "\x1b[2~", "\x1bOH"},
      {"rxvt-unicode-256color", true, true, "\x1b=", "\x1b>", "\x1b[2~", "\x1b[7~"},
      {"linux", true, true, "", "", "\x1b[2~", "\x1b[1~"},
      {"dumb", false, false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    const std::optional<TerminalDescription> d = describeTerminal(c.term);
    ASSERT_TRUE(d.has_value()) << c.term << ": no entry in the terminfo database";
    EXPECT_EQ(d->backgroundErase, c.backgroundErase) << c.term;
    EXPECT_EQ(d->insertDelete, c.insertDelete) << c.term;
    EXPECT_EQ(d->keypadOn, c.keypadOn) << c.term;
    EXPECT_EQ(d->keypadOff, c.keypadOff) << c.term;
    EXPECT_EQ(sent(*d, NeutralKey::Kind::kCursor, scan::kInsert), c.insert) << c.term;
    EXPECT_EQ(sent(*d, NeutralKey::Kind::kCursor, scan::kHome), c.home) << c.term;
  }
  EXPECT_FALSE(describeTerminal("no-such-terminal-anywhere").has_value());
  EXPECT_FALSE(describeTerminal("").has_value());
  EXPECT_FALSE(describeTerminal("../x/xterm-256color").has_value()) << "a path, not a terminal's name";
  EXPECT_FALSE(describeTerminal("/lib/terminfo/x/xterm-256color").has_value());
}

}  // namespace
}  // namespace kromatik
