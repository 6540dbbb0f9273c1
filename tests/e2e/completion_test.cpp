// The bash completion in a real interactive bash on a pseudo-terminal, with
// bash's own word breaks: what Tab offers is what the screen shows.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

// A real interactive bash in the folder, with the program on its PATH as
// installed: the keys come from it.
Launch interactiveBash(const TempDirectory& dir) {
  Launch launch({"--norc", "--noprofile", "-i"}, dir.path());
  launch.program = "bash";
  const std::string program = programPath();
  launch.with("PS1", "$ ").with("HISTFILE", "/dev/null").with("PATH", program.substr(0, program.rfind('/')) + ":/usr/bin:/bin");
  return launch;
}

// The completion sourced once bash shows its prompt; false where it never does.
bool sourceCompletion(TerminalSession& bash) {
  if (!bash.waitForScreenText("$")) return false;
  bash.send("source '" KROMATIK_SOURCE_DIR "/doc/kromatik.bash-completion'; clear\r");
  bash.settle();
  return true;
}

}  // namespace

TEST(Completion, ValuesAfterAnEqualsSignInARealBash) {
  TempDirectory dir;
  for (const char* name : {"CAR.DRV", "notes.txt", "x*.log", "my car.drv"}) dir.write(name, "");
  mkdir((dir.path() + "/p").c_str(), 0755);
  for (const char* name : {"p/[c]ar.drv", "p/car.drv"}) dir.write(name, "");
  TerminalSession bash(interactiveBash(dir));
  ASSERT_TRUE(sourceCompletion(bash)) << bash.screenText();
  const struct {
    const char* typed;
    const char* shows;  // on the screen once Tab is pressed twice, then after
  } cases[] = {
      {"kromatik --apply=", "3  C  E  J  L  M  O  P  S  T  V  X"},
      {"kromatik --format=j", "$ kromatik --format=json"},
      {"kromatik --format t", "text  tsv"},
      {"kromatik --ap", "$ kromatik --apply="},
      {"kromatik --restore=no", "$ kromatik --restore=notes.txt"},
      {"kromatik C", "$ kromatik CAR.DRV ="},
      // Keys in the case typed, a shortened option's values, names in any
      // letter case, and replies that are never taken as patterns.
      {"kromatik --apply=j", "$ kromatik --apply=j ="},
      {"kromatik --app=", "3  C  E  J  L  M  O  P  S  T  V  X"},
      {"kromatik car", "$ kromatik CAR.DRV ="},
      {"kromatik p/[", "$ kromatik p/\\[c\\]ar.drv ="},
      {"kromatik --restore=x", "$ kromatik --restore=x\\*.log ="},
      {"kromatik my\\ c", "$ kromatik my\\ car.drv ="},
      // The cursor stays right after --apply=, a typed ? stays as typed, and
      // a shortened option that could be two (--format, --files0-from) is
      // neither: its word gets no values.
      {"kromatik --ap", "$ kromatik --apply=="},
      {"kromatik ?", "$ kromatik ?="},
      {"kromatik --f t", "$ kromatik --f t="},
  };
  for (const auto& c : cases) {
    bash.send(std::string(c.typed) + "\t\t=");
    EXPECT_TRUE(bash.waitForScreenText(c.shows, 3000)) << c.typed << ":\n" << bash.screenText();
    bash.send("\x03");  // abandon the line
    bash.send("clear\r");
    bash.settle();
  }
}

// With the options users set, and from ~: what is offered is the same.
TEST(Completion, WhateverTheShellsOptionsAndFromHome) {
  TempDirectory dir;
  mkdir((dir.path() + "/home").c_str(), 0755);
  mkdir((dir.path() + "/home/drivers").c_str(), 0755);
  dir.write("home/drivers/CAR.DRV", "");
  dir.write("CAR.DRV", "");
  dir.write("lo.log", "");
  Launch launch = interactiveBash(dir);
  launch.with("HOME", dir.path() + "/home");
  TerminalSession bash(launch);
  ASSERT_TRUE(sourceCompletion(bash)) << bash.screenText();
  const struct {
    const char* setup;
    const char* typed;
    const char* shows;
  } cases[] = {
      {"", "kromatik --show ~/drivers/", "$ kromatik --show ~/drivers/CAR.DRV ="},
      {"set -f", "kromatik CA", "$ kromatik CAR.DRV ="},
      {"set -f", "kromatik --restore=lo", "$ kromatik --restore=lo.log ="},
      {"shopt -s failglob", "kromatik zz", "$ kromatik zz="},
  };
  for (const auto& c : cases) {
    bash.send(std::string("set +f; shopt -u failglob; ") + c.setup + "; clear\r");
    bash.settle();
    bash.send(std::string(c.typed) + "\t\t=");
    EXPECT_TRUE(bash.waitForScreenText(c.shows, 3000)) << c.setup << " " << c.typed << ":\n" << bash.screenText();
    EXPECT_EQ(bash.screenText().find("no match"), std::string::npos) << c.setup << " " << c.typed << ":\n" << bash.screenText();
    bash.send("\x03");
    bash.send("clear\r");
    bash.settle();
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// The completion's options are the program's: those kromatik --help gives.
TEST(Completion, TheOptionsAreTheProgramsOwn) {
  TempDirectory dir;
  Launch completion({"-c", "source '" KROMATIK_SOURCE_DIR "/doc/kromatik.bash-completion'; "
                     "printf '%s\\n' \"${_kromatik_options[@]%=}\" -n -h --"}, dir.path());
  completion.program = "bash";
  const Transcript offered = runRedirected(completion, "");
  const Transcript help = runRedirected(Launch({"--help"}, dir.path()), "");
  std::vector<std::string> fromHelp, fromCompletion;
  std::istringstream helpLines(help.output), completionLines(offered.output);
  for (std::string line; std::getline(helpLines, line);) {
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      if (line.rfind("  -", 0) != 0 || word[0] != '-') break;
      fromHelp.push_back(word.substr(0, word.find_first_of("=[ ")));  // --color[=WHEN] too
    }
  }
  for (std::string line; std::getline(completionLines, line);) fromCompletion.push_back(line);
  std::sort(fromHelp.begin(), fromHelp.end());
  fromHelp.erase(std::unique(fromHelp.begin(), fromHelp.end()), fromHelp.end());  // --apply has two lines
  std::sort(fromCompletion.begin(), fromCompletion.end());
  EXPECT_EQ(fromCompletion, fromHelp);
}

}  // namespace kromatik::e2e
