// The scripts' command line on real files: the bytes written, what
// standard output and standard error say, and the exit status.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/batch_run.h"
#include "tests/e2e/driver_bytes.h"
#include "tests/e2e/json.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

using namespace std::string_view_literals;


Transcript run(const TempDirectory& dir, std::vector<std::string> arguments, std::string_view input = "") {
  return runRedirected(Launch(std::move(arguments), dir.path()), input);
}

}  // namespace

TEST(Scripts, EachOptionOnRealFiles) {
  const std::string& jeep = kJeepDriver;  // #00503C, #AAA078
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string output, errors;
    int status;
    std::string after;  // car.drv afterwards
  } cases[] = {
      {"show", {"--show", "car.drv"}, "car.drv  #030201  #060504  -\n", "", 0, driver()},
      {"show as TSV", {"--show", "--format=tsv", "car.drv"}, "car.drv\t#030201\t#060504\t\t\tok\n", "", 0, driver()},
      {"apply a scheme key, either case", {"--apply=j", "car.drv"}, "car.drv  #030201/#060504 -> #00503C/#AAA078\n", "",
       0, jeep},
      {"apply two colours", {"--apply=#112233/#445566", "car.drv"}, "car.drv  #030201/#060504 -> #112233/#445566\n", "",
       0, driver("\x33\x22\x11"sv, "\x66\x55\x44"sv)},
      {"one colour sets both", {"--apply=#abcdef", "car.drv"}, "car.drv  #030201/#060504 -> #ABCDEF/#ABCDEF\n", "", 0,
       driver("\xef\xcd\xab"sv, "\xef\xcd\xab"sv)},
      {"a dry run changes nothing", {"--apply=J", "-n", "car.drv"},
       "car.drv  #030201/#060504 -> #00503C/#AAA078  (dry run: not written)\n", "", 0, driver()},
      {"-- ends the options", {"--show", "--", "car.drv"}, "car.drv  #030201  #060504  -\n", "", 0, driver()},
      // Usage errors: one line of hint, nothing done.
      {"an unknown option", {"--frob", "car.drv"}, "", "kromatik: unknown option --frob (see kromatik --help)\n", 2,
       driver()},
      {"an unknown scheme", {"--apply=z", "car.drv"}, "",
       "kromatik: --apply takes a scheme key or #RRGGBB[/#RRGGBB], not 'z' (see kromatik --help)\n", 2, driver()},
      {"a missing scheme", {"car.drv", "--apply"}, "",
       "kromatik: --apply needs a scheme: --apply=KEY or --apply=#RRGGBB[/#RRGGBB] (see kromatik --help)\n", 2, driver()},
      {"a value after a blank is the value", {"--apply", "car.drv"}, "",
       "kromatik: --apply takes a scheme key or #RRGGBB[/#RRGGBB], not 'car.drv' (see kromatik --help)\n", 2, driver()},
      {"no FILE", {"--show"}, "", "kromatik: no FILE given (see kromatik --help)\n", 2, driver()},
      {"two actions", {"--show", "--apply=j", "car.drv"}, "",
       "kromatik: one action at a time, not both --show and --apply=j (see kromatik --help)\n", 2, driver()},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    dir.write("car.drv", driver());
    const Transcript t = run(dir, c.arguments);
    EXPECT_EQ(withoutIdentities(t.output), c.output) << c.what;
    EXPECT_EQ(t.errors, c.errors) << c.what;
    EXPECT_EQ(t.status, c.status) << c.what;
    EXPECT_EQ(dir.read("car.drv"), c.after) << c.what;
  }
}

// Every failure reason, in one batch with files that are done: each bad
// file is named on standard error, the good ones are written all the same.
TEST(Scripts, AMixedBatchDoesTheGoodFilesAndNamesEveryFailure) {
  TempDirectory dir;
  dir.write("a.drv", driver());
  dir.write("short.drv", std::string(95, 's'));
  chmod(dir.write("ro.drv", driver()).c_str(), 0444);
  mkdir((dir.path() + "/folder.drv").c_str(), 0755);
  mkfifo((dir.path() + "/fifo.drv").c_str(), 0644);
  dir.write("locked.drv", driver());
  dir.write("My Long Car Name.drv", driver());
  const int held = open((dir.path() + "/locked.drv").c_str(), O_RDWR);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Transcript t = run(dir, {"--apply=3", "a.drv", "short.drv", "ro.drv", "missing.drv", "folder.drv", "fifo.drv",
                                 "locked.drv", "nofolder/x.drv", "My Long Car Name.drv"});
  close(held);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(withoutIdentities(t.output),
            "a.drv                   #030201/#060504 -> #BE1E28/#BE1E28\n"
            "'My Long Car Name.drv'  #030201/#060504 -> #BE1E28/#BE1E28\n");
  EXPECT_EQ(t.errors,
            "kromatik: short.drv: not 96 bytes (it has 95)\n"
            "kromatik: ro.drv: read-only\n"
            "kromatik: missing.drv: no such file\n"
            "kromatik: folder.drv: a folder, not a file\n"
            "kromatik: fifo.drv: not a regular file\n"
            "kromatik: locked.drv: locked by another program\n"
            "kromatik: nofolder/x.drv: no such folder\n");
  const std::string red = driver("\x28\x1e\xbe"sv, "\x28\x1e\xbe"sv);
  EXPECT_EQ(dir.read("a.drv"), red);
  EXPECT_EQ(dir.read("My Long Car Name.drv"), red);
  for (const char* untouched : {"ro.drv", "locked.drv"}) EXPECT_EQ(dir.read(untouched), driver()) << untouched;
  EXPECT_EQ(dir.read("short.drv"), std::string(95, 's'));
}

// Show, apply, then restore with what was shown: the exact earlier bytes,
// for a file deep in folders with blanks in their names.
TEST(Scripts, ShowThenRestoreGivesBackTheEarlierBytes) {
  TempDirectory dir;
  mkdir((dir.path() + "/Turbo Lane").c_str(), 0755);
  mkdir((dir.path() + "/Turbo Lane/Drivers of mine").c_str(), 0755);
  const std::string path = "Turbo Lane/Drivers of mine/My Car.drv";
  const std::string before = driver("\x9a\xbc\xde"sv, "\x10\x20\x30"sv);
  dir.write(path, before);
  const Transcript shown = run(dir, {"--show", "--format=json", path});
  ASSERT_EQ(shown.status, 0) << shown.errors;
  const JsonValue files = JsonParser::parse(shown.output);
  ASSERT_EQ(files.items.size(), 1u);
  EXPECT_EQ(files[0]["file"].text, path);
  EXPECT_EQ(files[0]["key"].kind, JsonValue::Kind::kNull);
  const std::string earlier = files[0]["primary"].text + "/" + files[0]["secondary"].text;
  EXPECT_EQ(earlier, "#DEBC9A/#302010");
  ASSERT_EQ(run(dir, {"--apply=t", path}).status, 0);
  EXPECT_NE(dir.read(path), before);
  const Transcript restored = run(dir, {"--apply=" + earlier, path});
  EXPECT_EQ(restored.status, 0) << restored.errors;
  EXPECT_EQ(dir.read(path), before);
}

TEST(Scripts, ListAndShowAsJsonParse) {
  TempDirectory dir;
  const Transcript listed = run(dir, {"--list", "--format=json"});
  ASSERT_EQ(listed.status, 0);
  const JsonValue schemes = JsonParser::parse(listed.output);
  ASSERT_EQ(schemes.items.size(), 12u);
  EXPECT_EQ(schemes[3]["key"].text, "J");
  EXPECT_EQ(schemes[3]["name"].text, "Jeep (Shale Green)");
  EXPECT_EQ(schemes[3]["primary"].text, "#00503C");
  EXPECT_EQ(schemes[3]["secondary"].text, "#AAA078");
  EXPECT_EQ(schemes[5]["key"].text, "V");  // Le[v]in
  // A file name with a quote, a backslash and a control character.
  const std::string odd = "a\"b\\c\x01.drv";
  dir.write(odd, driver("\x3c\x50\x00"sv, "\x78\xa0\xaa"sv));
  const Transcript shown = run(dir, {"--show", "--format=json", odd});
  const JsonValue files = JsonParser::parse(shown.output);
  EXPECT_EQ(files[0]["file"].text, odd);
  EXPECT_EQ(files[0]["key"].text, "J");
  // Text and TSV never carry the control character: quoted as ls quotes it, escaped.
  EXPECT_EQ(run(dir, {"--show", odd}).output, "'a\"b\\c'$'\\001''.drv'  #00503C  #AAA078  J Jeep (Shale Green)\n");
  EXPECT_EQ(run(dir, {"--show", "--format=tsv", odd}).output, "a\"b\\\\c\\x01.drv\t#00503C\t#AAA078\tJ\tJeep (Shale Green)\tok\n");
  EXPECT_EQ(run(dir, {"--list"}).output.substr(0, 45), "3  350Z (Red)               #BE1E28  #BE1E28\n");
  const JsonValue missing = JsonParser::parse(run(dir, {"--show", "--format=json", "missing.drv"}).output);
  ASSERT_EQ(missing.items.size(), 1u);
  EXPECT_EQ(missing[0]["file"].text, "missing.drv");
  EXPECT_EQ(missing[0]["error"].text, "no such file");
}

// -h and --help print the usage with no screen and no key wait; the six
// help switches keep the usage screen.
TEST(Scripts, HelpPrintsTheUsage) {
  TempDirectory dir;
  for (const char* help : {"-h", "--help"}) {
    const Transcript t = run(dir, {help});
    EXPECT_EQ(t.status, 0) << help;
    EXPECT_EQ(t.output.substr(0, 22), "Usage: kromatik [FILE]") << help;
    EXPECT_NE(t.output.find("--apply=KEY"), std::string::npos) << help;
    EXPECT_EQ(t.output.find('\x1b'), std::string::npos) << help;
  }
  TerminalSession session(Launch({"--help"}, dir.path()));
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.output().find("\x1b["), std::string::npos) << "no screen";
}

// Options as getopt_long takes them, wherever they stand; a command line
// with none of them stays the interactive program's.
TEST(ScriptsOptions, AnywhereAbbreviatedGroupedAndEndedByTwoDashes) {
  const std::string dry = "car.drv  #030201/#060504 -> #00503C/#AAA078  (dry run: not written)\n";
  const struct {
    std::vector<std::string> arguments;
    std::string output, errors;
    int status;
    std::string after;
  } cases[] = {
      {{"-n", "--apply=J", "car.drv"}, dry, "", 0, driver()},
      {{"car.drv", "--apply", "J", "-n"}, dry, "", 0, driver()},
      {{"car.drv", "--show"}, "car.drv  #030201  #060504  -\n", "", 0, driver()},
      {{"car.drv", "--app=t"}, "car.drv  #030201/#060504 -> #FFFFFF/#000000\n", "", 0, kTruenoDriver},
      {{"--sh", "--format", "tsv", "car.drv"}, "car.drv\t#030201\t#060504\t\t\tok\n", "", 0, driver()},
      {{"--apply=J", "--apply=j", "-n", "car.drv"}, dry, "", 0, driver()},  // the same scheme twice is one
      {{"--apply=J", "car.drv", "--apply=T"}, "", "kromatik: --apply given twice: 'J' and 'T' (see kromatik --help)\n", 2,
       driver()},
      {{"--f=json", "--show", "car.drv"}, "", "kromatik: ambiguous option --f=json: --format, --files0-from (see kromatik --help)\n",
       2, driver()},
      {{"--show", "--", "--list"}, "", "kromatik: --list: no such file\n", 1, driver()},  // after --, a name
      {{"--SHOW", "car.drv"}, "", "kromatik: unknown option --SHOW (see kromatik --help)\n", 2, driver()},
      {{"-n"}, "", "kromatik: no action: --list, --show, --apply or --restore (see kromatik --help)\n", 2, driver()},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    dir.write("car.drv", driver());
    const Transcript t = run(dir, c.arguments);
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(withoutIdentities(t.output), c.output) << line;
    EXPECT_EQ(t.errors, c.errors) << line;
    EXPECT_EQ(t.status, c.status) << line;
    EXPECT_EQ(dir.read("car.drv"), c.after) << line;
  }
  // None of the scripts' options: the command tail, here the direct run's
  // not-found screen for "-- CAR.DRV" (the input ends at its key wait).
  TempDirectory dir;
  dir.write("car.drv", driver());
  const Transcript tail = run(dir, {"--", "car.drv"});
  EXPECT_NE(tail.output.find("-- CAR.DRV"), std::string::npos) << tail.output;
  EXPECT_EQ(dir.read("car.drv"), driver());
  // An option's word after "--" is the tail's too, not an option.
  const Transcript optionLike = run(dir, {"--", "--apply=J", "car.drv"});
  EXPECT_NE(optionLike.output.find("-- --APPLY=J CAR.DRV"), std::string::npos) << optionLike.output;
  EXPECT_EQ(optionLike.errors, "");
  EXPECT_EQ(dir.read("car.drv"), driver());
}

// TSV and JSON carry a row for every file named, a failed one with its
// reason; text keeps failures on standard error alone.
TEST(ScriptsOptions, FailuresAreInTheDataToo) {
  TempDirectory dir;
  dir.write("car.drv", driver());
  dir.write("short.drv", "short");
  const Transcript tsv = run(dir, {"--apply=J", "--format=tsv", "car.drv", "short.drv", "none.drv"});
  EXPECT_EQ(withoutIdentities(tsv.output),
            "car.drv\t#030201/#060504\t#00503C/#AAA078\twritten\n"
            "short.drv\t\t\tnot 96 bytes (it has 5)\n"
            "none.drv\t\t\tno such file\n");
  EXPECT_EQ(tsv.status, 1);
  const Transcript shown = run(dir, {"--show", "--format=tsv", "none.drv"});
  EXPECT_EQ(shown.output, "none.drv\t\t\t\t\tno such file\n");
  const JsonValue json = JsonParser::parse(run(dir, {"--show", "--format=json", "car.drv", "none.drv"}).output);
  ASSERT_EQ(json.items.size(), 2u);
  EXPECT_EQ(json[0]["key"].text, "J");
  EXPECT_EQ(json[1]["file"].text, "none.drv");
  EXPECT_EQ(json[1]["error"].text, "no such file");
  const Transcript text = run(dir, {"--show", "car.drv", "none.drv"});
  EXPECT_EQ(text.output, "car.drv   #00503C  #AAA078  J Jeep (Shale Green)\n");
  EXPECT_EQ(text.errors, "kromatik: none.drv: no such file\n");
}

// NUL-separated names from a file or standard input, blanks, line ends
// and all.
TEST(ScriptsOptions, NamesFromAList) {
  TempDirectory dir;
  dir.write("a b.drv", driver());
  dir.write("new\nline.drv", driver());
  const std::string list("a b.drv\0new\nline.drv\0", 21);
  const Transcript piped = run(dir, {"--apply=J", "--files0-from=-", "--format=json"}, list);
  EXPECT_EQ(piped.status, 0) << piped.errors;
  const JsonValue json = JsonParser::parse(piped.output);
  ASSERT_EQ(json.items.size(), 2u);
  EXPECT_EQ(json[1]["file"].text, "new\nline.drv");
  EXPECT_EQ(dir.read("new\nline.drv"), kJeepDriver);
  dir.write("list", list);
  EXPECT_EQ(run(dir, {"--show", "--files0-from", "list"}).output,
            "'a b.drv'             #00503C  #AAA078  J Jeep (Shale Green)\n"
            "'new'$'\\n''line.drv'  #00503C  #AAA078  J Jeep (Shale Green)\n");
  EXPECT_EQ(run(dir, {"--show", "--files0-from=list", "a b.drv"}).status, 2);
  const Transcript missing = run(dir, {"--show", "--files0-from=nolist"});
  EXPECT_EQ(missing.errors, "kromatik: nolist: no such file\n");
  EXPECT_EQ(missing.status, 1);
}

// --restore puts back what an earlier --apply changed, last line first, in
// each of the three formats; a file changed since is left and named.
TEST(ScriptsOptions, RestoreUndoesAnApplyWhateverItsFormat) {
  for (const char* format : {"--format=text", "--format=tsv", "--format=json"}) {
    TempDirectory dir;
    dir.write("car.drv", driver());
    dir.write("other.drv", driver("\x11\x22\x33"sv, "\x44\x55\x66"sv));
    dir.write("kept.drv", driver());
    symlink("car.drv", (dir.path() + "/link.drv").c_str());
    // The same file twice, through the link and by its name.
    const Transcript applied = run(dir, {"--apply=J", format, "link.drv", "car.drv", "other.drv", "kept.drv"});
    ASSERT_EQ(applied.status, 0) << format << applied.errors;
    dir.write("log", applied.output);
    dir.write("kept.drv", kTruenoDriver);  // changed since
    const Transcript dry = run(dir, {"--restore=log", "-n"});
    EXPECT_EQ(dir.read("car.drv"), kJeepDriver) << format << ": a dry run wrote";
    EXPECT_NE(dry.output.find("(dry run: not written)"), std::string::npos) << format << dry.output;
    const Transcript restored = run(dir, {"--restore", "log", format});
    EXPECT_EQ(restored.status, 1) << format;
    EXPECT_EQ(restored.errors,
              "kromatik: kept.drv: changed since (now #FFFFFF/#000000, not #00503C/#AAA078), left as it is\n")
        << format;
    EXPECT_EQ(dir.read("car.drv"), driver()) << format;
    EXPECT_EQ(dir.read("other.drv"), driver("\x11\x22\x33"sv, "\x44\x55\x66"sv)) << format;
    EXPECT_EQ(dir.read("kept.drv"), kTruenoDriver) << format;
    // The restore's own output restores the restore.
    dir.write("undo", restored.output);
    EXPECT_EQ(run(dir, {"--restore=undo"}).status, 0) << format;
    EXPECT_EQ(dir.read("car.drv"), kJeepDriver) << format;
    EXPECT_EQ(dir.read("other.drv"), kJeepDriver) << format;
  }
  TempDirectory dir;
  dir.write("log", "\n");
  EXPECT_EQ(run(dir, {"--restore=log"}).errors, "kromatik: log: no line of --apply in it\n");
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Help wins wherever it stands, alone or in a group, and version after it;
// every failure is in the program's words and names what was typed.
TEST(ScriptsOptions, HelpWinsAndFailuresSpeakInOneVoice) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string outputStart, errors;
  } cases[] = {
      {{"--list", "--help"}, 0, "Usage: kromatik [FILE]", ""},
      {{"-nh"}, 0, "Usage: kromatik [FILE]", ""},
      {{"--help", "--version"}, 0, "Usage: kromatik [FILE]", ""},
      {{"--frob", "-h"}, 0, "Usage: kromatik [FILE]", ""},
      {{"--version", "--list"}, 0, "kromatik 1.0", ""},
      {{"--restore=nosuch.log"}, 1, "", "kromatik: nosuch.log: no such file\n"},
      {{"--show", "--files0-from=nolist"}, 1, "", "kromatik: nolist: no such file\n"},
      {{"--restore=."}, 1, "", "kromatik: .: a folder, not a file\n"},
      {{"--sh", "--list"}, 2, "", "kromatik: one action at a time, not both --sh and --list (see kromatik --help)\n"},
  };
  TempDirectory dir;
  for (const auto& c : cases) {
    const Transcript t = run(dir, c.arguments);
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(t.status, c.status) << line;
    EXPECT_EQ(t.output.substr(0, c.outputStart.size()), c.outputStart) << line;
    EXPECT_EQ(t.errors, c.errors) << line;
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Text pads a name by the columns a terminal gives it: two for each of 日本.
TEST(ScriptsOptions, TextPadsNamesByTheirColumns) {
  TempDirectory dir;
  dir.write("\xe6\x97\xa5\xe6\x9c\xac.drv", driver());
  dir.write("a.drv", driver());
  EXPECT_EQ(run(dir, {"--show", "\xe6\x97\xa5\xe6\x9c\xac.drv", "a.drv"}).output,
            "\xe6\x97\xa5\xe6\x9c\xac.drv  #030201  #060504  -\n"
            "a.drv     #030201  #060504  -\n");
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// In text on a terminal each colour has a swatch beside its hex; a
// redirected output, TSV, JSON, NO_COLOR and a terminal without colours
// get none, unless --color=always asks for it in text.
TEST(ScriptsOptions, SwatchesBesideTheColoursOnATerminal) {
  TempDirectory dir;
  dir.write("car.drv", kJeepDriver);  // #00503C, #AAA078
  {
    TerminalSession session(Launch({"--show", "car.drv"}, dir.path()).with("COLORTERM", "truecolor"));
    EXPECT_EQ(session.waitForExit(), 0);
    ASSERT_TRUE(session.waitForRow(1, "car.drv  #00503C     #AAA078     J Jeep (Shale Green)")) << session.screenText();
    EXPECT_EQ(session.background(1, 18), 0x00503C);
    EXPECT_EQ(session.background(1, 19), 0x00503C);
    EXPECT_TRUE(session.defaultBackground(1, 20));
    EXPECT_EQ(session.background(1, 31), 0xAAA078);
  }
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    bool swatches;
  } onTerminal[] = {
      {{"--show", "car.drv"}, {{"NO_COLOR", "1"}}, false},
      {{"--show", "car.drv"}, {{"TERM", "vt100"}}, false},
      {{"--show", "car.drv", "--color=never"}, {}, false},
      {{"--show", "--format=tsv", "car.drv", "--color=always"}, {}, false},
      {{"--list"}, {}, true},
      {{"--apply=J", "-n", "car.drv"}, {}, true},
  };
  for (const auto& c : onTerminal) {
    Launch launch(c.arguments, dir.path());
    for (const auto& [name, value] : c.environment) launch.with(name, value);
    TerminalSession session(launch);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.output().find("\x1b[48;") != std::string::npos, c.swatches) << c.arguments.front() << " " << c.arguments.back();
  }
  EXPECT_EQ(run(dir, {"--show", "car.drv"}).output.find('\x1b'), std::string::npos) << "redirected";
  EXPECT_NE(run(dir, {"--show", "car.drv", "--color=always"}).output.find("\x1b[48;5;"), std::string::npos);
  EXPECT_EQ(run(dir, {"--show", "--format=json", "car.drv", "--color"}).output.find('\x1b'), std::string::npos);
  // --color alone is always, into a pipe too; its words shortened as ls
  // takes them, one that names two is none.
  EXPECT_NE(run(dir, {"--show", "car.drv", "--color"}).output.find("\x1b[48;5;"), std::string::npos);
  EXPECT_NE(run(dir, {"--show", "car.drv", "--color=al"}).output.find("\x1b[48;5;"), std::string::npos);
  EXPECT_EQ(run(dir, {"--show", "car.drv", "--color=nev"}).output.find('\x1b'), std::string::npos);
  const Transcript ambiguous = run(dir, {"--show", "car.drv", "--color=a"});
  EXPECT_EQ(ambiguous.status, 2);
  EXPECT_EQ(ambiguous.errors, "kromatik: --color is auto, always or never, not 'a' (see kromatik --help)\n");
  // COLORTERM says 24-bit in either spelling, also where the entry has 8 colours.
  for (const auto& [term, colourterm] : {std::pair{"xterm", "truecolor"}, {"xterm-256color", "24bit"}}) {
    TerminalSession session(Launch({"--show", "car.drv"}, dir.path()).with("TERM", term).with("COLORTERM", colourterm));
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_NE(session.output().find("\x1b[48;2;0;80;60m"), std::string::npos) << term << " " << colourterm;
  }
}

// Names are padded to the longest by the columns they take, not their
// bytes: a wide or accented name that is not the longest lines up too.
TEST(ScriptsOptions, NamesArePaddedByColumns) {
  TempDirectory dir;
  for (const char* name : {"\xe6\x97\xa5\xe6\x9c\xac.drv", "caf\xc3\xa9.drv", "longest-name.drv"}) dir.write(name, kJeepDriver);
  const Transcript t = run(dir, {"--show", "\xe6\x97\xa5\xe6\x9c\xac.drv", "caf\xc3\xa9.drv", "longest-name.drv"});
  EXPECT_EQ(t.output,
            "\xe6\x97\xa5\xe6\x9c\xac.drv          #00503C  #AAA078  J Jeep (Shale Green)\n"
            "caf\xc3\xa9.drv          #00503C  #AAA078  J Jeep (Shale Green)\n"
            "longest-name.drv  #00503C  #AAA078  J Jeep (Shale Green)\n");
}

}  // namespace kromatik::e2e
