// Undo from every log format on real files: every name the apply took
// comes back exact, no file the log does not name is written, and a log
// that is not wholly understood says which lines it could not use.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/batch_run.h"
#include "tests/e2e/driver_bytes.h"

namespace kromatik::e2e {

namespace {

using namespace std::string_literals;

// Every file of the folder, name to bytes.
std::map<std::string, std::string> snapshot(const TempDirectory& dir) {
  std::map<std::string, std::string> files;
  DIR* folder = opendir(dir.path().c_str());
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") files[name] = dir.read(name);
  }
  closedir(folder);
  return files;
}

// A driver file of random bytes, with the colours of scheme J where asked.
std::string randomDriver(std::mt19937& random, bool jeep) {
  std::string bytes;
  for (int i = 0; i < 96; ++i) bytes += static_cast<char>(random());
  if (jeep) {
    bytes.replace(72, 3, "\x3c\x50\x00"s);
    bytes.replace(76, 3, "\x78\xa0\xaa"s);
  }
  return bytes;
}

// Names a file system holds (any byte but NUL and '/', up to 255), with
// what trips a reader drawn often: a leading '[' or '#', trailing blanks,
// tabs, line ends, C1 in both encodings, bytes that are not UTF-8.
std::vector<std::string> randomNames(std::mt19937& random, int count) {
  const std::vector<std::string> pieces = {"[", "#", " ", "  ", "\t", "\n", "\r", "'", "\"", "\\", "$'", "\xc2\x85",
                                           "\x9b", "\xe9", "\xc3\xa9", "\xf0\x9f\x98\x80", "\x1b[2J", "\x7f", "\x1f",
                                           "a", ".drv", "~", "-", "*", "\xef\xbb\xbf"};
  std::set<std::string> names;
  while (names.size() < static_cast<std::size_t>(count)) {
    std::string name;
    const std::size_t length = 1 + random() % (random() % 4 == 0 ? 255 : 40);
    while (name.size() < length)
      name += random() % 3 == 0 ? std::string(1, static_cast<char>(1 + random() % 255)) : pieces[random() % pieces.size()];
    name.resize(length);
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    if (name != "." && name != "..") names.insert(name);
  }
  return {names.begin(), names.end()};
}

// What an older or careless reader would have taken a name for: with its
// trailing blanks cut, its controls as '?', cut at its first tab.
std::vector<std::string> lookAlikes(const std::string& name) {
  std::string trimmed = name, questioned = name;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  for (char& c : questioned)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return {trimmed, questioned, name.substr(0, name.find('\t'))};
}

std::string listOf(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  return list;
}

}  // namespace

// Random names in each format: --apply, then --restore from its output,
// gives every file its exact bytes back and writes no other file, though
// a file stands beside each name under what a careless reader would make
// of it, with the very colours the apply wrote.
TEST(Undo, EveryNameComesBackExactlyFromEachFormat) {
  std::mt19937 random(20261221);
  for (const char* format : {"text", "tsv", "json"}) {
    TempDirectory dir;
    const std::vector<std::string> names = randomNames(random, 60);
    for (const std::string& name : names) dir.write(name, randomDriver(random, false));
    for (const std::string& name : names)
      for (const std::string& alike : lookAlikes(name))
        if (!alike.empty() && alike != "." && alike != ".." && !snapshot(dir).count(alike))
          dir.write(alike, randomDriver(random, true));
    const std::map<std::string, std::string> before = snapshot(dir);
    dir.write(".list", listOf(names));
    const Transcript applied = run(dir, Batch({"--apply=J", "--format="s + format, "--files0-from=.list"}));
    ASSERT_EQ(applied.status, 0) << format << ": " << applied.errors;
    for (const std::string& name : names) ASSERT_NE(dir.read(name), before.at(name)) << format << ": not recoloured";
    dir.write(".log", applied.output);
    const Transcript restored = run(dir, Batch({"--restore=.log"}));
    EXPECT_EQ(restored.status, 0) << format << ": " << restored.errors;
    std::map<std::string, std::string> after = snapshot(dir);
    after.erase(".list");
    after.erase(".log");
    EXPECT_TRUE(after == before) << format << ": a file is not as it was";
    for (const auto& [name, bytes] : before)
      if (after.count(name) && after.at(name) != bytes) ADD_FAILURE() << format << ": " << name;
  }
}

namespace {

// Names of the pieces, drawn at random, each shown by --show in the locale
// and listed by ls --quoting-style=shell-escape in the same locale: the two
// must agree, name by name, in the folder's own order (which ls -U keeps).
void expectQuotedAsLs(const std::vector<std::string>& pieces, int count, std::size_t mostPieces, std::mt19937& random,
                      const std::string& locale) {
  TempDirectory dir, lists;
  for (int i = 0; i < count; ++i) {
    std::string name;
    for (std::size_t n = 1 + random() % mostPieces; n > 0; --n) name += pieces[random() % pieces.size()];
    if (name != "." && name != "..") dir.write(name, driver());
  }
  std::vector<std::string> names;
  DIR* folder = opendir(dir.path().c_str());
  while (const dirent* entry = readdir(folder))
    if (entry->d_name != "."s && entry->d_name != ".."s) names.push_back(entry->d_name);
  closedir(folder);
  const std::string list = lists.write("list", listOf(names));
  const Transcript listed = run(dir, Batch().under({"env", "LC_ALL=" + locale, "sh", "-c",
                                                    "ls -1AU --quoting-style=shell-escape | cat; : \"$0\""}));
  ASSERT_EQ(listed.status, 0) << listed.errors;
  const Transcript shown = run(dir, Batch({"--show", "--files0-from=" + list}).with("LC_ALL", locale.c_str()));
  ASSERT_EQ(shown.status, 0) << shown.errors;
  std::vector<std::string> ours;
  for (std::string line : linesOf(shown.output)) {
    const std::string colours = "  #030201  #060504  -";
    ASSERT_EQ(line.substr(line.size() - colours.size()), colours);
    line.resize(line.size() - colours.size());
    while (!line.empty() && line.back() == ' ') line.pop_back();  // the column's padding: a quoted name ends in a quote
    ours.push_back(line);
  }
  const std::vector<std::string> theirs = linesOf(listed.output);
  ASSERT_EQ(ours.size(), theirs.size()) << locale;
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << locale << ": " << names[i];
}

}  // namespace

// The text format names a file as GNU ls does in its shell-escape style
// (in a UTF-8 locale), whatever bytes the name holds. Not a name with a
// single quote beside a control: ls 9.1 writes some of those so that a
// shell reads another name ('\033''~'$'\351' for ESC ~ \351), where ours
// keeps to the same rules and stays exact (the round trip above has them).
TEST(Undo, TextNamesAreQuotedAsLsQuotesThem) {
  std::mt19937 random(7);
  // Characters every version of ls takes as printable in a UTF-8 locale,
  // controls, and bytes of no UTF-8 character; no unassigned code point.
  expectQuotedAsLs({" ", "\t", "\n", "\"", "\\", "$", "!", "#", "~", "=", "[", "]", "*", "\x1b", "\x7f", "\x01",
                    "\x1f", "\xc2\x85", "\xe9", "\x80", "\xc3\xa9", "\xe6\x97\xa5", "a", "b", ".drv"},
                   120, 6, random, "C.UTF-8");
}

// As ls quotes them too: a single quote among other shell characters (no
// control beside it, as above), and, in the C locale, every byte beyond
// ASCII escaped.
TEST(Undo, QuotesAndTheCLocaleAsLsHasThem) {
  std::mt19937 random(11);
  expectQuotedAsLs({"'", ";", " ", "&", "$", "=", "\xc3\xa9", "a", "b", ".drv"}, 80, 5, random, "C.UTF-8");
  expectQuotedAsLs({"\xc3\xa9", "\xe6\x97\xa5", "\xe9", "\x9b", " ", "$", "#", "~", "a", ".drv"}, 80, 5, random, "C");
}

namespace {

// A log made by --apply of each name in a folder of driver() files, then
// changed by edit; the restore's transcript, with the folder's files after.
struct Undone {
  Transcript restored;
  std::map<std::string, std::string> after;
};
Undone applyEditRestore(const std::vector<std::string>& names, const char* format,
                        const std::function<std::string(std::string)>& edit,
                        const std::vector<std::string>& bystanders = {}) {
  TempDirectory dir;
  for (const std::string& name : names) dir.write(name, driver());
  std::vector<std::string> arguments = {"--apply=J", "--format="s + format, "--"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const Transcript applied = run(dir, Batch(arguments));
  EXPECT_EQ(applied.status, 0) << applied.errors;
  // Files the log does not name, with the colours the apply wrote.
  for (const std::string& name : bystanders) dir.write(name, kJeepDriver);
  dir.write(".log", edit(applied.output));
  Undone undone{run(dir, Batch({"--restore=.log"})), snapshot(dir)};
  undone.after.erase(".log");
  return undone;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

std::string same(std::string log) { return log; }

}  // namespace

// What went wrong before, each from the log --apply wrote or from that log
// after another tool had it: the file named comes back, a file the log
// does not name is never written, and what cannot be read is named.
TEST(Undo, ALogIsReadAsWrittenOrItsLinesAreNamed) {
  const std::string jeep = kJeepDriver, earlier = driver();
  const struct {
    const char* what;
    std::vector<std::string> names;
    const char* format;
    std::function<std::string(std::string)> edit;
    std::vector<std::string> bystanders;
    int status;
    std::string errors;
    std::map<std::string, std::string> after;
  } cases[] = {
      {"a name with a trailing blank", {"a.drv "}, "text", same, {"a.drv"}, 0, "", {{"a.drv ", earlier}, {"a.drv", jeep}}},
      {"a text log whose first name begins with [", {"[x].drv", "b.drv"}, "text", same, {}, 0, "",
       {{"[x].drv", earlier}, {"b.drv", earlier}}},
      {"a TSV log whose first name begins with [", {"[x].drv", "b.drv"}, "tsv", same, {}, 0, "",
       {{"[x].drv", earlier}, {"b.drv", earlier}}},
      {"a NUL in a JSON name", {"a.drvzzz"}, "json", [](std::string log) { return replaced(log, "a.drvzzz", "a.drv\\u0000zzz"); },
       {"a.drv"}, 1, "kromatik: .log: line 2: a file name with a NUL byte; nothing done for it\n",
       {{"a.drvzzz", jeep}, {"a.drv", jeep}}},
      {"a NUL in a TSV name", {"a.drvzzz"}, "tsv", [](std::string log) { return replaced(log, "a.drvzzz", "a.drv\\x00zzz"); },
       {"a.drv"}, 1, "kromatik: .log: line 1: a file name with a NUL byte; nothing done for it\n",
       {{"a.drvzzz", jeep}, {"a.drv", jeep}}},
      {"JSON on one line", {"a.drv", "b.drv"}, "json", [](std::string log) { return replaced(log, "\n", ""); }, {}, 0, "",
       {{"a.drv", earlier}, {"b.drv", earlier}}},
      {"JSON reindented, with a byte-order mark", {"a.drv", "b.drv"}, "json",
       [](std::string log) { return "\xef\xbb\xbf" + replaced(replaced(log, "\n  ", "\n\t\t"), ", ", ",\n   "); }, {}, 0, "",
       {{"a.drv", earlier}, {"b.drv", earlier}}},
      {"JSON with a surrogate pair", {"\xf0\x9f\x98\x80.drv"}, "json",
       [](std::string log) { return replaced(log, "\xf0\x9f\x98\x80", "\\ud83d\\ude00"); }, {}, 0, "",
       {{"\xf0\x9f\x98\x80.drv", earlier}}},
      {"a colour that is no colour", {"a.drv", "b.drv"}, "text",
       [](std::string log) { return replaced(log, "b.drv  #030201", "b.drv  #03020G"); }, {}, 1,
       "kromatik: .log: line 2: not a line of --apply; nothing done for it\n", {{"a.drv", earlier}, {"b.drv", jeep}}},
      {"a TSV field missing", {"a.drv", "b.drv"}, "tsv",
       [](std::string log) { return replaced(withoutIdentities(log), "\t#00503C/#AAA078\twritten\nb", "\nb"); }, {}, 1,
       "kromatik: .log: line 1: not a line of --apply; nothing done for it\n", {{"a.drv", jeep}, {"b.drv", earlier}}},
      {"the last line cut short", {"a.drv", "b.drv"}, "text",
       [](std::string log) { return log.substr(0, log.size() - 5); }, {}, 1,
       "kromatik: .log: line 2: cut short; nothing done for it\n", {{"a.drv", earlier}, {"b.drv", jeep}}},
      {"a JSON object cut short", {"a.drv", "b.drv"}, "json",
       [](std::string log) { return log.substr(0, log.size() - 12); }, {}, 1,
       "kromatik: .log: line 3: cut short; nothing done for it\n", {{"a.drv", earlier}, {"b.drv", jeep}}},
      // Rules that held before, and must go on holding.
      {"a dry run's log restores nothing", {"a.drv"}, "text",
       [](std::string log) { return replaced(withoutIdentities(log), "\n", "  (dry run: not written)\n"); }, {}, 0, "", {{"a.drv", jeep}}},
      {"a TSV log of three fields", {"a.drv"}, "tsv", [](std::string log) { return replaced(withoutIdentities(log), "\twritten", ""); }, {}, 0,
       "", {{"a.drv", earlier}}},
      {"CR LF line ends", {"a.drv", "b.drv"}, "text", [](std::string log) { return replaced(log, "\n", "\r\n"); }, {}, 0, "",
       {{"a.drv", earlier}, {"b.drv", earlier}}},
      {"file_hex is the name", {"caf\xe9.drv"}, "json", same, {"caf\xef\xbf\xbd.drv"}, 0, "",
       {{"caf\xe9.drv", earlier}, {"caf\xef\xbf\xbd.drv", jeep}}},
  };
  for (const auto& c : cases) {
    const Undone undone = applyEditRestore(c.names, c.format, c.edit, c.bystanders);
    EXPECT_EQ(undone.restored.status, c.status) << c.what;
    EXPECT_EQ(undone.restored.errors, c.errors) << c.what;
    EXPECT_TRUE(undone.after == c.after) << c.what;
  }
}

}  // namespace kromatik::e2e
