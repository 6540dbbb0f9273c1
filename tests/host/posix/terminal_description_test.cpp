/*
 * Checks what describeTerminal makes of terminfo entries, from two sources. The first test walks a
 * table of well-known terminal names looked up in the system's database, then tries names that
 * must give no description. The second writes three small entries of its own, compiles them with
 * tic into a temporary folder and points TERMINFO there, so its result does not hang on the
 * installed entries. Both need the ncurses data or tools on the machine, and the second changes
 * the process's environment while it runs.
 */
#include "host/posix/terminal_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace kromatik {
namespace {

// The sequence the entry gives a key, or empty.
std::string sent(const TerminalDescription& d, NeutralKey::Kind kind, std::uint8_t value) {
  // Only kind and value are compared, so the first key in the list with that pair decides.
  const auto found = std::find_if(d.keys.begin(), d.keys.end(), [&](const DescribedKey& k) {
    return k.key.kind == kind && k.key.value == value;
  });
  return found == d.keys.end() ? std::string() : found->sequence;
}

// The terminals the README names, from the system's terminfo database (the
// Debian packages ncurses-base, ncurses-term and kitty-terminfo), including
// the extended number format ncurses 6 writes its own entries in.
TEST(TerminalDescription, TheEntriesOfTheTerminalsTried) {
  // An empty string in the insert or home column expects sent() to find nothing: vt220 has an
  // Insert sequence but none for Home.
  const struct {
    const char* term;
    bool backgroundErase, insertDelete;
    const char *keypadOn, *keypadOff, *insert, *home;
    int colours;
    bool cursorVisibility, cursorStyle, cursorColour;
  } cases[] = {
      {"xterm-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1bOH", 256, true, true, true},
      {"screen", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~", 8, true, false, false},
      {"screen.xterm-256color", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~", 256, true, true, true},
      {"tmux-256color", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~", 256, true, true, true},
      {"st-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2~", "\x1b[1~", 256, true, true, false},
      {"xterm-kitty", false, true, "\x1b[?1h", "\x1b[?1l", "\x1b[2~", "\x1bOH", 256, true, false, false},
      {"rxvt-unicode-256color", true, true, "\x1b=", "\x1b>", "\x1b[2~", "\x1b[7~", 256, true, false, false},
      {"linux", true, true, "", "", "\x1b[2~", "\x1b[1~", 8, true, false, false},
      {"dumb", false, false, "", "", "", "", 0, false, false, false},
      // The old terminals' entries: what each lacks is never sent.
      {"vt100", false, false, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "", "", 0, false, false, false},
      {"vt220", false, true, "", "", "\x1b[2~", "", 0, true, false, false},
      {"ansi", false, true, "", "", "\x1b[L", "\x1b[H", 8, false, false, false},
  };
  for (const auto& c : cases) {
    const std::optional<TerminalDescription> d = describeTerminal(c.term);
    // Stops the whole test at the first missing entry, since the lines below dereference d.
    ASSERT_TRUE(d.has_value()) << c.term << ": no entry in the terminfo database";
    EXPECT_EQ(d->backgroundErase, c.backgroundErase) << c.term;
    EXPECT_EQ(d->insertDelete, c.insertDelete) << c.term;
    EXPECT_EQ(d->keypadOn, c.keypadOn) << c.term;
    EXPECT_EQ(d->keypadOff, c.keypadOff) << c.term;
    EXPECT_EQ(sent(*d, NeutralKey::Kind::kCursor, scan::kInsert), c.insert) << c.term;
    EXPECT_EQ(sent(*d, NeutralKey::Kind::kCursor, scan::kHome), c.home) << c.term;
    EXPECT_EQ(d->colours, c.colours) << c.term;
    EXPECT_EQ(d->cursorVisibility, c.cursorVisibility) << c.term;
    EXPECT_EQ(d->cursorStyle, c.cursorStyle) << c.term;
    EXPECT_EQ(d->cursorColour, c.cursorColour) << c.term;
  }
  EXPECT_FALSE(describeTerminal("no-such-terminal-anywhere").has_value());
  EXPECT_FALSE(describeTerminal("").has_value());
  // A name with a slash is refused even where a compiled entry lies at that path, as Debian has
  // one at the absolute path below.
  EXPECT_FALSE(describeTerminal("../x/xterm-256color").has_value()) << "a path, not a terminal's name";
  EXPECT_FALSE(describeTerminal("/lib/terminfo/x/xterm-256color").has_value());
}

}  // namespace
}  // namespace kromatik

namespace kromatik {

// Characters put in and taken out mid-row only where the entry has both
// ich and dch: an entry with one of them is given neither.
TEST(TerminalDescription, InsertAndDeleteOnlyWhereTheEntryHasBoth) {
  const std::string folder = testing::TempDir() + "kromatik-terminfo";
  const std::string source = folder + ".src";
  {
    // The block closes the stream, which flushes the text to disk before tic reads it.
    std::ofstream entries(source);
    // The doubled backslash leaves \E in the source text, which tic itself turns into the escape
    // character.
    entries << "kromatik-both|both,\n\tcols#80, lines#25, ich=\\E[%p1%d@, dch=\\E[%p1%dP,\n"
               "kromatik-ich|ich only,\n\tcols#80, lines#25, ich=\\E[%p1%d@,\n"
               "kromatik-dch|dch only,\n\tcols#80, lines#25, dch=\\E[%p1%dP,\n";
  }
  ASSERT_EQ(std::system(("mkdir -p " + folder + " && tic -x -o " + folder + " " + source + " 2>/dev/null").c_str()), 0);
  const char* before = std::getenv("TERMINFO");
  // Copied because a later setenv may invalidate the pointer getenv gave; after that, before
  // serves only as a null test.
  const std::string kept = before ? before : "";
  setenv("TERMINFO", folder.c_str(), 1);
  // The first element must stay a spelled-out std::pair: it fixes the list's type, to which the
  // bare braces after it convert.
  for (const auto& [term, both] : {std::pair{"kromatik-both", true}, {"kromatik-ich", false}, {"kromatik-dch", false}}) {
    const std::optional<TerminalDescription> d = describeTerminal(term);
    ASSERT_TRUE(d) << term;
    EXPECT_EQ(d->insertDelete, both) << term;
  }
  // An unset variable is removed again rather than set to the empty kept, as unset and empty are
  // different states.
  if (before) setenv("TERMINFO", kept.c_str(), 1); else unsetenv("TERMINFO");
}

}  // namespace kromatik
