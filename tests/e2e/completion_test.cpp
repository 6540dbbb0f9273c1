// The bash completion in a real interactive bash on a pseudo-terminal, with
// bash's own word breaks: what Tab offers is what the screen shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

TEST(Completion, ValuesAfterAnEqualsSignInARealBash) {
  TempDirectory dir;
  dir.write("CAR.DRV", "");
  dir.write("notes.txt", "");
  Launch launch({"--norc", "--noprofile", "-i"}, dir.path());
  launch.program = "bash";
  launch.with("PS1", "$ ").with("HISTFILE", "/dev/null");
  TerminalSession bash(launch);
  ASSERT_TRUE(bash.waitForScreenText("$")) << bash.screenText();
  bash.send("source '" KROMATIK_SOURCE_DIR "/doc/kromatik.bash-completion'; clear\r");
  bash.settle();
  const struct {
    const char* typed;
    const char* shows;  // on the screen once Tab is pressed twice
  } cases[] = {
      {"kromatik --apply=", "3  C  E  J  L  M  O  P  S  T  V  X"},
      {"kromatik --format=j", "$ kromatik --format=json"},
      {"kromatik --format t", "text  tsv"},
      {"kromatik --ap", "$ kromatik --apply="},
      {"kromatik --restore=no", "$ kromatik --restore=notes.txt"},
      {"kromatik C", "$ kromatik CAR.DRV"},
  };
  for (const auto& c : cases) {
    bash.send(std::string(c.typed) + "\t\t");
    EXPECT_TRUE(bash.waitForScreenText(c.shows, 3000)) << c.typed << ":\n" << bash.screenText();
    bash.send("\x03");  // abandon the line
    bash.send("clear\r");
    bash.settle();
  }
}

}  // namespace kromatik::e2e
