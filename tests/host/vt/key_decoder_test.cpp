#include "host/vt/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kromatik {

namespace {

std::vector<Key> decode(std::string_view bytes, bool expire = true) {
  KeyDecoder decoder(true);
  std::vector<Key> keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  if (expire) decoder.expire(keys);
  return keys;
}

Key ext(std::uint8_t scan) { return Key::extended(scan); }
// Alt with a letter: the scan code of the letter's key.
constexpr std::uint8_t kAltQ = 16, kAltO = 24, kAltP = 25, kAltA = 30, kAltX = 45, kAltM = 50;
Key chr(std::uint8_t code) { return Key::character(code); }

}  // namespace

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  const struct {
    const char* bytes;
    Key key;
  } cases[] = {
      {"\x1bOP", ext(scan::kF1)},      {"\x1b[11~", ext(scan::kF1)},     {"\x1b[[A", ext(scan::kF1)},    // F1: xterm, rxvt, Linux
      {"\x1b[[E", ext(scan::kF1 + 4)},     {"\x1b[15~", ext(scan::kF1 + 4)},     {"\x1b[21~", ext(scan::kF10)},   // F5, F10
      {"\x1b[23~", ext(scan::kF11)},   {"\x1b[24~", ext(scan::kF12)},                              // F11, F12
      {"\x1b[1;2P", ext(scan::kShiftF1)},   {"\x1b[1;5P", ext(scan::kCtrlF1)},    {"\x1b[1;3P", ext(scan::kAltF1)}, // Shift/Ctrl/Alt+F1
      {"\x1b[24;5~", ext(scan::kCtrlF11 + 1)}, {"\x1b[23;3~", ext(scan::kAltF11)},  {"\x1b[25~", ext(scan::kShiftF1 + 2)},   // Ctrl+F12, Alt+F11, Shift+F3
      {"\x1b[11^", ext(scan::kCtrlF1)},    {"\x1b[12$", ext(scan::kShiftF1 + 1)},     {"\x1bO5P", ext(scan::kCtrlF1)},    // rxvt Ctrl/Shift, old xterm
      {"\x1b[A", ext(scan::kUp)},      {"\x1bOA", ext(scan::kUp)},       {"\x1b[B", ext(scan::kDown)},
      {"\x1b[C", ext(scan::kRight)},      {"\x1b[D", ext(scan::kLeft)},       {"\x1b[1;5D", ext(scan::kCtrlLeft)}, {"\x1b[1;5C", ext(scan::kCtrlRight)},
      {"\x1bOd", ext(scan::kCtrlLeft)},     {"\x1bOc", ext(scan::kCtrlRight)},      {"\x1b[a", ext(scan::kUp)},
      {"\x1b[H", ext(scan::kHome)},      {"\x1b[1~", ext(scan::kHome)},      {"\x1b[7~", ext(scan::kHome)},    {"\x1bOH", ext(scan::kHome)},
      {"\x1b[F", ext(scan::kEnd)},      {"\x1b[4~", ext(scan::kEnd)},      {"\x1b[8~", ext(scan::kEnd)},    {"\x1b[1;5F", ext(scan::kCtrlEnd)},
      {"\x1b[1;5H", ext(scan::kCtrlHome)},  {"\x1b[7^", ext(scan::kCtrlHome)},     {"\x1b[8^", ext(scan::kCtrlEnd)},
      {"\x1b[2~", ext(scan::kInsert)},     {"\x1b[3~", ext(scan::kDelete)},      {"\x1b[5~", ext(scan::kPageUp)},    {"\x1b[6~", ext(scan::kPageDown)},
      {"\x1b[5;5~", ext(scan::kCtrlPageUp)},  {"\x1b[6;5~", ext(scan::kCtrlPageDown)},   {"\x1b[Z", ext(scan::kShiftTab)},
      {"\x1b" "a", ext(kAltA)},    {"\x1bQ", ext(kAltQ)},        {"\x1bm", ext(kAltM)},      {"\x1b" "1", ext(scan::kAlt1)},
      {"\x1b" "0", ext(scan::kAlt1 + 9)},   {"\x1b-", ext(scan::kAltMinus)},       {"\x1b=", ext(scan::kAltEquals)},
      {"", ext(scan::kCtrl2)},  // Ctrl+2 sends a zero byte
      {"\x7f", chr(8)},         {"\x08", chr(8)},          {"\r", chr(13)},         {"\t", chr(9)},
      {"\x1b", chr(27)},        {"\x03", chr(3)},          {"\xc3\xa9", chr(130)},  {"\xe2\x96\x91", chr(176)},
      {"\x1b[127;5u", chr(127)},
      {"\x1b\x03", {Key::Kind::kBreak, 0}}, {"\x1b\x13", {Key::Kind::kPause, 0}}, {"\x1b\x10", {Key::Kind::kEcho, 0}},
  };
  for (const auto& c : cases) {
    const std::string bytes = c.bytes[0] ? c.bytes : std::string("\0", 1);
    const std::vector<Key> keys = decode(bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(keys[0], c.key) << testing::PrintToString(bytes);
  }
}

// The terminal's answers about the cursor are replies, never keys; only the
// forms the program asked for count, so nothing else is ever given back.
TEST(KeyDecoder, AnswersAboutTheCursorAreReplies) {
  using Kind = TerminalReply::Kind;
  const struct {
    const char* bytes;
    std::vector<TerminalReply> replies;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1bP1$r2 q\x1b\\", {{Kind::kCursorStyle, 2, {}}}, {}},
      {"\x1bP1$r12 q\x1b\\x", {{Kind::kCursorStyle, 12, {}}}, {chr('x')}},
      {"\x1bP0$r2 q\x1b\\", {}, {}},
      {"\x1b]12;rgb:ffff/0000/0000\x07", {{Kind::kCursorColour, 0, "rgb:ffff/0000/0000"}}, {}},
      {"\x1b]12;rgb:ff/00/aa\x1b\\a", {{Kind::kCursorColour, 0, "rgb:ff/00/aa"}}, {chr('a')}},
      // From "12;" on, ESC ] is an answer, which no key sends: one out of
      // shape (garbage, too long, never ended) is dropped whole, and the
      // keys after its end go on.
      {"\x1b]12;rgb:ff/00\x07", {}, {}},
      {"\x1b]12;red", {}, {}},
      {"\x1b]12;rgb:ff/00/xx\x07q", {}, {chr('q')}},
      {"\x1b]12;rgb:ffff/0000/ffff/0000/0000/0000/0000/0000/0000/0000/0000/0000/0000/0000/0000/0000\x1b\\q", {},
       {chr('q')}},
      // Before it, what is held was Alt+] (no key) and typing, which goes on.
      {"\x1b]car.drv\r", {}, {chr('c'), chr('a'), chr('r'), chr('.'), chr('d'), chr('r'), chr('v'), chr(13)}},
      // Eighth-bit answers, which no key sends in UTF-8.
      {"\x9b?64;1;2c", {{Kind::kDeviceAttributes, 0, {}}}, {}},
      {"\x90" "1$r2 q\x9c", {{Kind::kCursorStyle, 2, {}}}, {}},
      {"\x9d" "12;rgb:ffff/0000/0000\x9cz", {{Kind::kCursorColour, 0, "rgb:ffff/0000/0000"}}, {chr('z')}},
      {"\x1b]1\x1b[D", {}, {chr('1'), ext(scan::kLeft)}},
      {"\x1b\x1b]x", {}, {chr(27), chr('x')}},  // Esc, then Alt+] (no key) and x
      // The device attributes that end the answers, as xterm and libvterm give them.
      {"\x1b[?64;1;2;6;9;15;18;21;22c", {{Kind::kDeviceAttributes, 0, {}}}, {}},
      {"\x1b[?1;2cq", {{Kind::kDeviceAttributes, 0, {}}}, {chr('q')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(true);
    std::vector<Key> keys;
    for (const char* b = c.bytes; *b; ++b) decoder.feed(static_cast<std::uint8_t>(*b), keys);
    decoder.expire(keys);
    EXPECT_EQ(decoder.popReplies(), c.replies) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
  for (const char* bytes : {"\x1b[1;5A", "\x1b[1;3D", "\x1b[200~", "\x1b[?1;2c", "\x1b[12;40R", "\x1b[M",
                            "\x1b[<0;10;5M", "\x1b[1;6P", "\x1b.", "\x1bOx", "\x1b[99999999999~",
                            "\xc3", "\xff", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17~"})
    EXPECT_TRUE(decode(bytes).empty()) << testing::PrintToString(std::string(bytes));
}

TEST(KeyDecoder, KeysAfterAnAbandonedSequenceStillArrive) {
  // ESC ESC and no sequence: the first Esc is a key of its own.
  EXPECT_EQ(decode("\x1b\x1bx"), (std::vector<Key>{chr(27), ext(kAltX)}));
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<Key>{chr(27), chr(27)}));
  // A broken UTF-8 sequence does not swallow the character that broke it.
  EXPECT_EQ(decode("\xc3x"), (std::vector<Key>{chr('x')}));
  // A sequence cut by a new one, also one too long to keep.
  EXPECT_EQ(decode("\x1b[1\x1b[B"), (std::vector<Key>{ext(scan::kDown)}));
  EXPECT_EQ(decode("\x1b[" + std::string(40, '1') + "\x1b[D"), (std::vector<Key>{ext(scan::kLeft)}));
  // ESC O with nothing after it is Alt+Shift+O, not a sequence's start.
  EXPECT_EQ(decode("\x1bO"), (std::vector<Key>{ext(kAltO)}));
  EXPECT_EQ(decode("\x1bO", false), (std::vector<Key>{}));
}

TEST(KeyDecoder, LoneEscIsHeldUntilItsWaitEnds) {
  KeyDecoder decoder(true);
  std::vector<Key> keys;
  decoder.feed(27, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.holding());
  decoder.expire(keys);
  EXPECT_EQ(keys, std::vector<Key>{chr(27)});
  EXPECT_FALSE(decoder.holding());
}

// What real terminals send in their default settings, and the keys it is:
// recorded from xterm, rxvt-unicode and a VTE terminal (sakura) under a
// virtual X display, with the locale's character set where it matters.
TEST(KeyDecoder, WhatRealTerminalsSend) {
  const Key brk{Key::Kind::kBreak, 0}, pause{Key::Kind::kPause, 0}, echo{Key::Kind::kEcho, 0};
  const Key bell{Key::Kind::kNoCode, 0};
  const struct {
    const char* terminal;
    bool utf8;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      // rxvt: Alt is an ESC before the whole sequence; Alt with a cursor key
      // is no PC key, Alt+F1 is.
      {"rxvt Alt+Left", true, "\x1b\x1b[D", {}},
      {"rxvt Alt+Right", true, "\x1b\x1b[C", {}},
      {"rxvt Alt+Up", true, "\x1b\x1b[A", {}},
      {"rxvt Alt+Home", true, "\x1b\x1b[7~", {}},
      {"rxvt Alt+Delete", true, "\x1b\x1b[3~", {}},
      {"rxvt Alt+F1", true, "\x1b\x1b[11~", {ext(scan::kAltF1)}},
      {"rxvt Alt+x", true, "\x1bx", {ext(kAltX)}},
      {"rxvt Shift+F1 (as F11)", true, "\x1b[23~", {ext(scan::kF11)}},
      {"rxvt Ctrl+Shift+F9", true, "\x1b[33^", {brk}},
      {"rxvt Ctrl+Shift+F10", true, "\x1b[34^", {pause}},
      {"rxvt Ctrl+Shift+F12", true, "\x1b[24@", {echo}},
      // xterm: Alt sets the eighth bit, a C1 code for a control key.
      {"xterm Alt+Ctrl+C", true, "\xc2\x83", {brk}},
      {"xterm Alt+Ctrl+S", true, "\xc2\x93", {pause}},
      {"xterm Alt+Ctrl+P", true, "\xc2\x90", {echo}},
      {"xterm Alt+Ctrl+C, LANG=C", false, "\x83", {brk}},
      {"xterm Alt+Ctrl+S, LANG=C", false, "\x93", {pause}},
      {"xterm Alt+Ctrl+P, LANG=C", false, "\x90", {echo}},
      {"xterm Alt+e (å, as typed)", true, "\xc3\xa5", {chr(134)}},
      {"xterm Alt+a (á)", true, "\xc3\xa1", {chr(160)}},
      {"xterm Alt+d (ä)", true, "\xc3\xa4", {chr(132)}},
      {"xterm é, LANG=C", false, "\xe9", {chr(130)}},
      {"xterm ä, LANG=C", false, "\xe4", {chr(132)}},
      {"xterm ½, LANG=C", false, "\xbd", {chr(171)}},
      {"xterm ©, LANG=C: not in the code page", false, "\xa9", {bell}},
      {"xterm €: not in the code page", true, "\xe2\x82\xac", {bell}},
      {"xterm Alt+Left", true, "\x1b[1;3D", {}},
      {"xterm Alt+F1", true, "\x1b[1;3P", {ext(scan::kAltF1)}},
      {"xterm Ctrl+Shift+F9", true, "\x1b[20;6~", {brk}},
      {"xterm Ctrl+Shift+F10", true, "\x1b[21;6~", {pause}},
      {"xterm Ctrl+Shift+F12", true, "\x1b[24;6~", {echo}},
      {"xterm Ctrl+Alt+Shift+F9: no stand-in", true, "\x1b[20;8~", {}},
      // xterm with metaSendsEscape, VTE, tmux and screen: Alt as ESC.
      {"xterm metaSendsEscape Alt+Ctrl+C", true, "\x1b\x03", {brk}},
      {"VTE Alt+Ctrl+C", true, "\x1b\x03", {brk}},
      {"VTE Alt+Left", true, "\x1b[1;3D", {}},
      {"tmux Ctrl+Shift+F9", true, "\x1b[20;6~", {brk}},
      {"Linux console F1", true, "\x1b[[A", {ext(scan::kF1)}},
      // Replies among the keys: the cursor style, or no answer to give.
      {"xterm DECRQSS: steady block", true, "\x1bP1$r2 q\x1b\\", {}},
      {"DECRQSS refused", true, "\x1bP0$r\x1b\\", {}},
      {"DECRQSS refused, with a body", true, "\x1bP0$r2 q\x1b\\", {}},
      // The last C1 code is still Alt with a control key (Alt+Ctrl+_: no key).
      {"Alt+Ctrl+_, LANG=C", false, "\x9f", {}},
      {"Alt+Ctrl+_", true, "\xc2\x9f", {}},
      {"Alt+P then text is no reply", true, "\x1bPab", {ext(kAltP), chr('a'), chr('b')}},
      {"Alt+P then 1 2", true, "\x1bP12", {ext(kAltP), chr('1'), chr('2')}},
      {"a C1 CSI is no sequence", false, "\x9b" "6n", {chr('6'), chr('n')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(c.utf8);
    std::vector<Key> keys;
    for (char b : c.bytes) decoder.feed(static_cast<std::uint8_t>(b), keys);
    decoder.expire(keys);
    EXPECT_EQ(keys, c.keys) << c.terminal;
  }
}

}  // namespace kromatik

namespace kromatik {

// What a terminal's description says its keys send comes before the
// decoder's own table (st's ESC [ P is Delete there, F1 elsewhere); a
// sequence it does not name is read as before, and Alt before one is Alt.
TEST(KeyDecoder, TheKeysTheTerminalsDescriptionNames) {
  const std::vector<DescribedKey> st = {{"\x1b[4h", {NeutralKey::Kind::kCursor, scan::kInsert, 0}},
                                        {"\x1b[P", {NeutralKey::Kind::kCursor, scan::kDelete, 0}},
                                        {"\x1bOw", {NeutralKey::Kind::kFunction, 9, 0}}};
  const struct {
    const char* bytes;
    bool described;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[4h", true, {Key::extended(scan::kInsert)}},
      {"\x1b[P", true, {Key::extended(scan::kDelete)}},
      {"\x1bOw", true, {Key::extended(scan::kF1 + 8)}},
      {"\x1b\x1bOw", true, {Key::extended(scan::kAltF1 + 8)}},
      {"\x1b\x1b[P", true, {}},  // Alt with Delete: the PC has no such key
      {"\x1b[2~a\x1b[P", true, {Key::extended(scan::kInsert), Key::character('a'), Key::extended(scan::kDelete)}},
      {"\x1b[1;2P", true, {Key::extended(scan::kShiftF1)}},
      {"\x1b[P", false, {Key::extended(scan::kF1)}},
      {"\x1b[4h", false, {}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(true);
    if (c.described) decoder.describe(st);
    std::vector<Key> keys;
    for (const char* b = c.bytes; *b; ++b) decoder.feed(static_cast<std::uint8_t>(*b), keys);
    decoder.expire(keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(std::string(c.bytes)) << (c.described ? " described" : "");
  }
}

}  // namespace kromatik

namespace kromatik {

// A read is decoded whole, with plain bytes taken on a short path: it must
// give what its bytes give one by one, however the reads cut the text (in a
// sequence, in a UTF-8 character, in a reply).
TEST(KeyDecoder, AReadGivesWhatItsBytesGiveOneByOne) {
  std::string paste = "abc\x7f\x7f" "\x1b[A\x1bOP\x1b[1;5D" "caf\xc3\xa9 \xe2\x82\xac" "\x1bP1$r2 q\x1b\\" "\x1b\x1b[B" "z";
  for (int byte = 0; byte < 256; ++byte) paste += static_cast<char>(byte);
  paste += "\x1b[24;5~end\x7f";
  const auto bytes = reinterpret_cast<const std::uint8_t*>(paste.data());
  for (bool utf8 : {true, false}) {
    KeyDecoder single(utf8);
    std::vector<Key> expected;
    for (std::size_t i = 0; i < paste.size(); ++i) single.feed(bytes[i], expected);
    single.expire(expected);
    const std::vector<TerminalReply> expectedReplies = single.popReplies();
    for (std::size_t cut = 1; cut <= paste.size(); cut = cut < 8 ? cut + 1 : cut * 3) {
      KeyDecoder whole(utf8);
      std::vector<Key> keys;
      for (std::size_t at = 0; at < paste.size(); at += cut) whole.feed(bytes + at, std::min(cut, paste.size() - at), keys);
      whole.expire(keys);
      EXPECT_EQ(keys, expected) << "reads of " << cut << (utf8 ? " bytes, UTF-8" : " bytes, Latin-1");
      EXPECT_EQ(whole.popReplies(), expectedReplies) << "reads of " << cut;
    }
  }
}

}  // namespace kromatik
