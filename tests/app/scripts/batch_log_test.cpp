// --apply's log in each of its three formats, written and read back: every
// name exact, whatever its bytes, and every line that is not understood
// named by its number.
#include "app/scripts/batch_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/scripts/json_log.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"

namespace kromatik {
namespace {

using namespace std::string_literals;

// Names as a file system may hold them (any byte but NUL and '/'), with
// the awkward ones drawn often: a leading '[' or '#', trailing blanks,
// tabs and line ends, C1 in both encodings, bytes that are not UTF-8.
std::vector<std::string> awkwardNames(unsigned seed, int count) {
  // The generator's sequence is fixed by the standard and is reduced with % alone, without a
  // library distribution, so one seed gives the same names with every standard library and a
  // failure can be repeated.
  std::mt19937 random(seed);
  const std::vector<std::string> pieces = {"[", "#", " ", "\t", "\n", "\r", "\r\n", "'", "\"", "\\", "$'", "\xc2\x85",
                                           "\x9b", "\xe9", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\x1b[2J",
                                           "\x7f", "a", ".drv", "~", "-", "=", "*?", "\xef\xbb\xbf"};
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name;
    // From 1 to 255 bytes: an empty name is not one a file can have, and the readers refuse it.
    const std::size_t length = 1 + random() % 255;
    while (name.size() < length) {
      // About one draw in three is a single raw byte from 1 to 255, the others a whole piece. The
      // raw bytes reach values and neighbours that the list does not name.
      if (random() % 3 == 0) {
        name += static_cast<char>(1 + random() % 255);
      } else {
        name += pieces[random() % pieces.size()];
      }
    }
    // The last piece may run past the length drawn. Cutting it back can also split a sequence of
    // several bytes, so some names end in half a character.
    name.resize(length);
    // A raw byte may be '/', which no name can hold. It is replaced and not removed, so the length
    // drawn stays and no name becomes empty.
    for (char& c : name)
      if (c == '/' || c == '\0') c = 'x';
    names.push_back(name);
  }
  return names;
}

// Written, a dry run's or a restore's "already as it was", with an identity
// or (as older logs) without, each as i says.
ApplyLine lineFor(const std::string& name, int i) {
  // Keeps the low eight bits, so each index gives a valid shade: for i = 30, i * 11 = 330 becomes
  // 74, and for i = 300, 255 - i = -45 becomes 211.
  const auto shade = [](int v) { return static_cast<std::int16_t>(v & 0xFF); };
  // The two flags follow from i: 1 to 4 are written, 5 is "already as it was", 10 is a dry run's
  // line, and so on in tens. A line marked already is therefore never marked written here.
  ApplyLine line{name,
                 {{shade(i), shade(i * 3), shade(i * 7)}, {shade(i * 11), shade(i * 13), shade(255 - i)}},
                 {{0, 80, 60}, {170, 160, 120}},
                 i % 5 != 0,
                 i % 10 == 5,
                 {}};
  // The second number lies just below the top of 64 bits, so the formats must carry all twenty
  // digits: i = 1 gives 977 and 18446744073709551614. A reader that went through a double would
  // lose the last ones.
  if (i % 3 != 0) line.identity = FileIdentity{static_cast<std::uint64_t>(i) * 977, UINT64_MAX - static_cast<std::uint64_t>(i)};
  // What is left has an identity only where i divides by neither 3 nor 5: 7 keeps its own, 10
  // loses it here, and 9 never had one. The same lines go to all formats, so the one that carries
  // least decides.
  if (line.already || !line.written) line.identity.reset();  // text writes none beside a dry run's or restore's note
  return line;
}

// The checks are EXPECT, so one bad line reports all its differing fields at once. Colours are
// compared as the text the logs use, which makes a failure readable beside the log itself.
void expectSame(const ApplyLine& got, const ApplyLine& wanted, const std::string& what) {
  EXPECT_EQ(got.file, wanted.file) << what;
  EXPECT_EQ(colourPairText(got.before), colourPairText(wanted.before)) << what;
  EXPECT_EQ(colourPairText(got.after), colourPairText(wanted.after)) << what;
  EXPECT_EQ(got.written, wanted.written) << what;
  EXPECT_EQ(got.already, wanted.already) << what;
  EXPECT_EQ(got.identity, wanted.identity) << what;
}

// What a reader gives, kept.
struct Collect final : LogSink {
  // Only a reference is held, so the reading must outlive the sink. In return the caller can look
  // at its own reading once the reader is done.
  explicit Collect(LogReading& r) : into(r) {}
  void change(const LogChange& line) override { into.changes.push_back(line.kept()); }
  void refused(std::size_t line, std::string why) override { into.refused.push_back({line, std::move(why)}); }
  LogReading& into;
};

// The log fed in parts of random sizes, as a pipe gives it.
LogReading readInParts(const std::string& log, std::mt19937& random) {
  LogReading reading;
  Collect sink(reading);
  ApplyLogReader reader(sink);
  for (std::size_t at = 0; at < log.size();) {
    // About a quarter of the parts are 1 to 3 bytes long, the others up to 200, each capped by
    // what is left. The tiny ones make it likely that an escape, a CR LF or a character of several
    // bytes falls across two calls of feed.
    const std::size_t part = std::min<std::size_t>(log.size() - at, 1 + random() % (random() % 4 == 0 ? 3 : 200));
    reader.feed(std::string_view(log).substr(at, part));
    at += part;
  }
  // Only here does the reader learn that no more bytes follow; until then a last line without its
  // line end might still go on.
  reader.end();
  return reading;
}

TEST(BatchLog, EveryFormatGivesEveryNameBackExactly) {
  // With the name put in front below there are 401 lines. The flags and identities of lineFor
  // repeat every 30, so each mix meets many different names.
  std::vector<std::string> names = awkwardNames(42, 400);
  names.insert(names.begin(), "\xef\xbb\xbf" "a.drv");  // first: not to be taken for the log's byte-order mark
  std::vector<ApplyLine> lines;
  for (std::size_t i = 0; i < names.size(); ++i) lines.push_back(lineFor(names[i], static_cast<int>(i)));
  std::size_t width = 0;
  // The width is capped at 40, so a longer name is written with a width smaller than itself and
  // must be read back all the same.
  for (const ApplyLine& l : lines) width = std::max(width, std::min<std::size_t>(40, textNameWidth(l.file)));
  std::string text, tsv, json = "[\n";
  for (const ApplyLine& l : lines) {
    text += textApplyLine(l, width) + "\n";
    tsv += tsvApplyLine(l) + "\n";
    // The comma goes before each object but the first, so none is left hanging before the closing
    // bracket. The first is known by its address, which works because l refers into lines and is
    // no copy.
    json += (&l == &lines.front() ? "  " : ",\n  ") + jsonApplyObject(l);
  }
  json += "\n]\n";
  // Several runs into one log (xargs), and JSON Lines (jq -c '.[]').
  std::string jsonLines;
  // No brackets and no commas: each object stands alone on its line.
  for (const ApplyLine& l : lines) jsonLines += jsonApplyObject(l) + "\n";
  // A JSON string cannot hold a raw line end, so this pattern matches only between two objects and
  // never inside a name.
  const std::size_t half = json.find(",\n  {", json.size() / 2);
  // Skipping two characters drops the comma and its line end but keeps the indent of the next
  // object. The result is two complete arrays, one after the other.
  const std::string jsonRuns = json.substr(0, half) + "\n]\n[\n" + json.substr(half + 2);
  // One generator serves all the formats below, so each log is cut in different places.
  std::mt19937 random(7);
  // Only the first element names its type; the braces after it are read as the same pair of a C
  // string and a std::string.
  for (const auto& [format, log] : {std::pair{"text", text}, {"tsv", tsv}, {"json", json}, {"json lines", jsonLines},
                                    {"json, two runs", jsonRuns}}) {
    // Whole and in parts must give the same result, since where the input happens to be cut is no
    // part of the log.
    for (const bool inParts : {false, true}) {
      const LogReading read = inParts ? readInParts(log, random) : readApplyLog(log);
      const std::string what = format + (inParts ? " in parts"s : ""s);
      // The message is built only when the check fails, that is when refused has an element, so
      // front() is not reached on an empty list.
      EXPECT_TRUE(read.refused.empty()) << what << ": line " << read.refused.front().line << " " << read.refused.front().why;
      // ASSERT and not EXPECT: it leaves the test here, before the loop below could index past the
      // end of a shorter list.
      ASSERT_EQ(read.changes.size(), lines.size()) << what;
      for (std::size_t i = 0; i < lines.size(); ++i) expectSame(read.changes[i], lines[i], what + " line " + std::to_string(i + 1));
    }
  }
  // Text and TSV, several runs end to end, are one log too.
  const LogReading twice = readApplyLog(text + text);
  // The second copy begins with the name that looks like a byte-order mark, now in the middle of
  // the log, where it must still count as part of the name.
  EXPECT_TRUE(twice.refused.empty());
  EXPECT_EQ(twice.changes.size(), 2 * lines.size());
  // No raw control byte reaches a terminal or a TSV reader: no tab inside
  // a field, no line end inside a line.
  for (const char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "text";
  // The line is taken without the "\n" that the log adds after it, so a line end found here could
  // only come from inside a field.
  for (const ApplyLine& l : lines) EXPECT_EQ(tsvApplyLine(l).find_first_of("\n\r"), std::string::npos);
}

TEST(BatchLog, WhatEachFormatMakesOfItsLines) {
  // The colours are the same in nearly all the logs: #030201/#060504 is {3, 2, 1} and {6, 5, 4},
  // #00503C/#AAA078 is {0, 80, 60} and {170, 160, 120}. What differs between cases is the shape
  // around them.
  const struct {
    const char* what;
    // A std::string and not a C string, because some logs hold a raw NUL. Those literals end in s,
    // which keeps their full length; without it the log would stop at the NUL and the case would
    // test something else.
    std::string log;
    std::vector<std::string> files;  // the changes read, in order
    std::vector<std::pair<std::size_t, std::string>> refused;
  } cases[] = {
      // text
      {"trailing blanks are the name's", "'a.drv '  #030201/#060504 -> #00503C/#AAA078\n", {"a.drv "}, {}},
      {"a name beginning with [", "'[x].drv'  #030201/#060504 -> #00503C/#AAA078\n", {"[x].drv"}, {}},
      {"a dry run's line", "a.drv  #030201/#060504 -> #00503C/#AAA078  (dry run: not written)\n", {"a.drv"}, {}},
      {"a colour that is not one", "a.drv  #4A494G/#060504 -> #00503C/#AAA078\n", {}, {{1, "not a line of --apply"}}},
      {"a name unquoted that needed quotes", "a b.drv  #030201/#060504 -> #00503C/#AAA078\n", {},
       {{1, "not a line of --apply"}}},
      {"a name quoted otherwise than ls would", "'a.drv'  #030201/#060504 -> #00503C/#AAA078\n", {},
       {{1, "not a line of --apply"}}},
      {"one blank before the colours", "a.drv #030201/#060504 -> #00503C/#AAA078\n", {}, {{1, "not a line of --apply"}}},
      {"a NUL quoted", "''$'\\000''  #030201/#060504 -> #00503C/#AAA078\n", {}, {{1, "not a line of --apply"}}},
      {"the last line cut short", "a.drv  #030201/#060504 -> #00503C/#AAA078\nb.drv  #030201/#06", {"a.drv"},
       {{2, "cut short"}}},
      {"CR LF line ends", "a.drv  #030201/#060504 -> #00503C/#AAA078\r\nb.drv  #030201/#060504 -> #00503C/#AAA078\r\n",
       {"a.drv", "b.drv"}, {}},
      {"a byte-order mark", "\xef\xbb\xbf" "a.drv  #030201/#060504 -> #00503C/#AAA078\n", {"a.drv"}, {}},
      // TSV
      {"TSV beginning with [", "[x].drv\t#030201/#060504\t#00503C/#AAA078\twritten\n", {"[x].drv"}, {}},
      {"TSV of three fields", "a.drv\t#030201/#060504\t#00503C/#AAA078\n", {"a.drv"}, {}},
      {"TSV escapes", "a\\tb\\\\c\\x9b\\xe9\\n.drv\t#030201/#060504\t#00503C/#AAA078\twritten\n", {"a\tb\\c\x9b\xe9\n.drv"}, {}},
      {"TSV failure row", "a.drv\t\t\tno such file\nb.drv\t#030201/#060504\t#00503C/#AAA078\twritten\n", {"b.drv"}, {}},
      {"TSV missing field", "a.drv\t#030201/#060504\n", {}, {{1, "not a line of --apply"}}},
      {"TSV unknown escape", "a\\q.drv\t#030201/#060504\t#00503C/#AAA078\twritten\n", {}, {{1, "not a line of --apply"}}},
      {"TSV raw NUL", "a.drv\0zzz\t#030201/#060504\t#00503C/#AAA078\twritten\n"s, {}, {{1, "a file name with a NUL byte"}}},
      {"TSV escaped NUL", "a.drv\\x00zzz\t#030201/#060504\t#00503C/#AAA078\twritten\n", {}, {{1, "a file name with a NUL byte"}}},
      // JSON
      {"JSON on one line, keys in any order",
       R"([{"after": "#00503C/#AAA078", "written": true, "before": "#030201/#060504", "file": "a.drv"}])", {"a.drv"}, {}},
      {"JSON with a surrogate pair", "[\n{\"file\": \"\\ud83d\\ude00.drv\", \"before\": \"#030201/#060504\", "
                                     "\"after\": \"#00503C/#AAA078\"}\n]\n", {"\xf0\x9f\x98\x80.drv"}, {}},
      {"JSON with a byte-order mark", "\xef\xbb\xbf[{\"file\": \"a.drv\", \"before\": \"#030201/#060504\", "
                                      "\"after\": \"#00503C/#AAA078\", \"written\": false}]", {"a.drv"}, {}},
      {"JSON: file_hex is the name", R"([{"file": "caf\ufffd", "file_hex": "636166e9", "before": "#030201/#060504", "after": "#00503C/#AAA078"}])",
       {"caf\xe9"}, {}},
      {"JSON \\u0000 in a name", "[\n  {\"file\": \"a.drv\\u0000zzz\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n",
       {}, {{2, "a file name with a NUL byte"}}},
      {"JSON 00 in file_hex", "[\n  {\"file\": \"a\", \"file_hex\": \"6100\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n",
       {}, {{2, "a file name with a NUL byte"}}},
      {"JSON failure object", R"([{"file": "a.drv", "error": "no such file"}])", {}, {}},
      {"JSON a field missing", "[\n  {\"file\": \"a.drv\", \"before\": \"#030201/#060504\"},\n  {\"file\": \"b.drv\", \"before\": "
                               "\"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n",
       {"b.drv"}, {{2, "not a line of --apply"}}},
      {"JSON a key twice", R"([{"file": "a.drv", "file": "b.drv", "before": "#030201/#060504", "after": "#00503C/#AAA078"}])",
       {}, {{1, "not a line of --apply"}}},
      {"JSON cut in an object", "[\n  {\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"},\n  {\"file\": \"b.d",
       {"a.drv"}, {{3, "cut short"}}},
      {"JSON stopped between two objects", "[\n  {\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"},\n  ",
       {"a.drv"}, {}},
      {"JSON not JSON after an object", "[\n  {\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\nx\n",
       {"a.drv"}, {{4, "not JSON"}}},
      {"JSON that is no array", "{\"file\": \"a.drv\"}\n", {}, {{1, "not a line of --apply"}}},
      {"JSON empty", "[]\n", {}, {}},
      // Identities, and what a restore writes of a file already as it was.
      {"text with its file", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 2049:131)\n", {"a.drv"}, {}},
      {"text whose file is no number", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 2049:x)\n", {},
       {{1, "not a line of --apply"}}},
      {"text whose file has a leading zero", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 2049:0131)\n", {},
       {{1, "not a line of --apply"}}},
      {"text whose file is the largest number", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 1:18446744073709551615)\n",
       {"a.drv"}, {}},
      {"text whose file is past 64 bits, wrapping to a number of twenty digits",
       "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 1:28446744073709551616)\n", {}, {{1, "not a line of --apply"}}},
      {"text whose file is one past 64 bits", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 18446744073709551616:1)\n",
       {}, {{1, "not a line of --apply"}}},
      {"text whose file has two colons", "a.drv  #030201/#060504 -> #00503C/#AAA078  (file 1:2:3)\n", {},
       {{1, "not a line of --apply"}}},
      {"text already as it was", "a.drv  #030201/#060504 -> #030201/#060504  (already as it was)\n", {"a.drv"}, {}},
      {"text whose arrow is damaged", "a.drv  #030201/#060504 => #00503C/#AAA078\n", {}, {{1, "not a line of --apply"}}},
      {"TSV with its file", "a.drv\t#030201/#060504\t#00503C/#AAA078\twritten\t2049:131\n", {"a.drv"}, {}},
      {"TSV whose file is past 64 bits", "a.drv\t#030201/#060504\t#00503C/#AAA078\twritten\t18446744073709551616:1\n",
       {}, {{1, "not a line of --apply"}}},
      // Lines near the shape --apply writes, which is read where its fields stand.
      {"TSV already as it was, with its file", "a.drv\t#030201/#060504\t#030201/#060504\talready as it was\t2049:131\n",
       {"a.drv"}, {}},
      {"TSV with a field past its file", "a.drv\t#030201/#060504\t#00503C/#AAA078\twritten\t2049:131\tx\n", {},
       {{1, "not a line of --apply"}}},
      {"TSV with a state of its own", "a.drv\t#030201/#060504\t#00503C/#AAA078\twrittenx\t2049:131\n", {},
       {{1, "not a line of --apply"}}},
      {"TSV with a NUL after its file", "a.drv\t#030201/#060504\t#00503C/#AAA078\twritten\t2049:131\0\n"s, {},
       {{1, "a file name with a NUL byte"}}},
      {"TSV with no name", "\t#030201/#060504\t#00503C/#AAA078\twritten\t2049:131\n", {}, {{1, "no file name"}}},
      {"TSV with a colour a digit short", "a.drv\t#03020/#060504\t#00503C/#AAA078\twritten\t2049:131\n", {},
       {{1, "not a line of --apply"}}},
      {"TSV spelling a letter otherwise", "\\x61.drv\t#030201/#060504\t#00503C/#AAA078\twritten\n", {},
       {{1, "not a line of --apply"}}},
      {"JSON with its file", R"({"file": "a.drv", "before": "#030201/#060504", "after": "#00503C/#AAA078", "device": 2049, "inode": 131})",
       {"a.drv"}, {}},
      {"JSON with half its file", R"({"file": "a.drv", "before": "#030201/#060504", "after": "#00503C/#AAA078", "inode": 131})",
       {}, {{1, "not a line of --apply"}}},
      {"JSON whose file and file_hex disagree",
       R"([{"file": "a.drv", "file_hex": "622e647276", "before": "#030201/#060504", "after": "#00503C/#AAA078"}])", {},
       {{1, "\"file\" and \"file_hex\" name different files"}}},
      // JSON as a pipeline makes it: values end to end, and a slip costs one object.
      {"JSON arrays end to end", "[\n  {\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n"
                                 "[\n  {\"file\": \"b.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n",
       {"a.drv", "b.drv"}, {}},
      {"JSON a comma moved", "[\n  {\"file\": \"a.drv\" \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\",},\n"
                             "  {\"file\": \"b.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n]\n",
       {"b.drv"}, {{2, "not JSON"}}},
      {"JSON a quote lost", "{\"file\": \"a.drv, \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n"
                            "{\"file\": \"b.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n",
       {"b.drv"}, {{1, "not JSON"}}},
      {"JSON a brace lost", "{\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"\n"
                            "{\"file\": \"b.drv\", \"before\": \"#030201/#060504\", \"after\": \"#00503C/#AAA078\"}\n",
       {"b.drv"}, {{1, "not JSON"}}},
      {"JSON an object in an array in an array", "[[{\"file\": \"a.drv\", \"before\": \"#030201/#060504\", \"after\": "
                                                 "\"#00503C/#AAA078\"}]]\n",
       {}, {{1, "not a line of --apply"}}},
  };
  // A case whose two lists are both empty still checks something: a failure row or object must be
  // passed over in silence, neither taken for a change nor refused.
  for (const auto& c : cases) {
    const LogReading read = readApplyLog(c.log);
    std::vector<std::string> files;
    // Names alone are compared here; the fields beside them have tests of their own.
    for (const ApplyLine& l : read.changes) files.push_back(l.file);
    EXPECT_EQ(files, c.files) << c.what;
    std::vector<std::pair<std::size_t, std::string>> refused;
    for (const RefusedLine& r : read.refused) refused.emplace_back(r.line, r.why);
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

// What is read of a line beyond its name: a JSON object without
// "written" was written; TSV spells a carriage return \r.
TEST(BatchLog, TheFieldsBesideTheName) {
  const LogReading json = readApplyLog(R"({"file": "a.drv", "before": "#030201/#060504", "after": "#00503C/#AAA078"})");
  // Stops the test before changes[0] is read from an empty list.
  ASSERT_EQ(json.changes.size(), 1u);
  EXPECT_TRUE(json.changes[0].written);
  // The result is four characters, with a backslash and an r in place of the one control byte, so
  // the row stays on one line.
  EXPECT_EQ(tsvField("a\rb"), "a\\rb");
  const LogReading tsv = readApplyLog("a.drv\t#030201/#060504\t#00503C/#AAA078\twritten\t2049:131\n");
  ASSERT_EQ(tsv.changes.size(), 1u);
  // The order matters: the number before the colon is the first member, the one after it the
  // second. JSON names the same two "device" and "inode".
  EXPECT_EQ(tsv.changes[0].identity, (FileIdentity{2049, 131}));
}

// A line longer than any --apply writes is refused by its number without
// being held, and the lines after it are read; so is endless input.
TEST(BatchLog, ALineTooLongIsRefusedAndTheRestRead) {
  // The same line goes before and after the long one, to show that the reader neither loses what
  // it had nor stays stuck in the refusal.
  const std::string good = "b.drv  #030201/#060504 -> #00503C/#AAA078\n";
  // A '[' can open a JSON array or merely begin a name, so a long run of them must end in the same
  // refusal as a run of plain letters.
  for (const char first : {'a', '['}) {
    LogReading reading;
    Collect sink(reading);
    ApplyLogReader reader(sink);
    reader.feed(good);
    // 1 MiB without a line end, so sixteen of them add up to a single line of 16777216 bytes.
    const std::string part(1 << 20, first);
    for (int i = 0; i < 16; ++i) reader.feed(part);  // 16 MiB of one line
    reader.feed("\n" + good);
    reader.end();
    EXPECT_EQ(reading.changes.size(), 2u) << first;
    // Exactly one refusal, although the long line came in sixteen parts: it is reported once and
    // not once for each feed.
    ASSERT_EQ(reading.refused.size(), 1u) << first;
    EXPECT_EQ(reading.refused[0].line, 2u);
    EXPECT_EQ(reading.refused[0].why, "longer than any line of --apply");
  }
}

TEST(BatchLog, ADryRunsLinesSayNotWritten) {
  // Neither written nor already as it was, which is what marks a dry run. The 5 passed as width
  // below is the length of "a.drv".
  const ApplyLine dry{"a.drv", {{3, 2, 1}, {6, 5, 4}}, {{0, 80, 60}, {170, 160, 120}}, false, false, {}};
  for (const std::string& log : {textApplyLine(dry, 5) + "\n", tsvApplyLine(dry) + "\n", "[" + jsonApplyObject(dry) + "]"}) {
    const LogReading read = readApplyLog(log);
    ASSERT_EQ(read.changes.size(), 1u) << log;
    // A JSON object without "written" counts as written, so reading false here shows that the
    // state itself was put into the log and came back.
    EXPECT_FALSE(read.changes[0].written) << log;
  }
}

}  // namespace
}  // namespace kromatik
