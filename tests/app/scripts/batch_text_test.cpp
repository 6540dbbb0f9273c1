// How the scripts' output spells names: what a terminal is shown and what
// a JSON string holds, for the byte sequences UTF-8 allows and those it
// does not.
#include "app/scripts/batch_text.h"

#include <gtest/gtest.h>

namespace kromatik {
namespace {

TEST(BatchText, EveryControlIsAQuestionMarkAndNothingElseChanges) {
  const struct {
    const char* what;
    std::string name, plain;
  } cases[] = {
      {"C0, DEL", std::string("a\x01\x1b[2J\x7f", 7), "a??[2J?"},
      {"a tab and line ends", "a\tb\rc\nd", "a?b?c?d"},
      {"C1 as UTF-8, first and last", "\xc2\x80x\xc2\x9f", "?x?"},
      {"a stray C1 byte", "\x9b" "31m", "?31m"},
      {"the first printable above C1 stays", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
      {"a stray byte above C1 stays", "caf\xe9", "caf\xe9"},
      {"a cut sequence: its C1 continuation byte", "\xe2\x82", "\xe2?"},
      {"four bytes", "\xf0\x9f\x9a\x97", "\xf0\x9f\x9a\x97"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainName(c.name), c.plain) << c.what;
}

TEST(BatchText, JsonStringsAreValidUtf8WhateverTheBytes) {
  const struct {
    const char* what;
    std::string text, json;
    bool utf8;
  } cases[] = {
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", true},
      {"controls escaped", "\x01\x7f\xc2\x9b", "\"\\u0001\\u007f\\u009b\"", true},
      {"kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97\"", true},
      {"a stray byte", "caf\xe9", "\"caf\\ufffd\"", false},
      {"overlong", "\xc0\xaf", "\"\\ufffd\\ufffd\"", false},
      {"a surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\"", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\"", false},
      {"cut short", "a\xe2\x82", "\"a\\ufffd\\ufffd\"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonString(c.text), c.json) << c.what;
    EXPECT_EQ(isUtf8(c.text), c.utf8) << c.what;
  }
  EXPECT_EQ(hexBytes(std::string_view("caf\xe9\x00", 5)), "636166e900");
}

}  // namespace
}  // namespace kromatik
