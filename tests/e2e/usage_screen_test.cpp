/*
 * Checks the help, version and unknown-option texts, the start of an interactive run and the way
 * redirected output ends. A terminal test waits for a known row, lets the screen settle, compares
 * rows and cursor, sends a key and reads the exit status. The redirected tests hand over their
 * whole input at the start and compare status, output and errors afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

// Looks only at as many rows as the list has, from firstRow on. A caller that needs the rows below
// to be blank has to check them itself.
void expectRows(const TerminalSession& session, const std::vector<std::string>& rows, int firstRow = 1) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(session.row(firstRow + static_cast<int>(i)), rows[i]) << "row " << firstRow + i;
}

}  // namespace

TEST(UsageScreen, EveryHelpSwitchInAnyLetterCase) {
  for (const char* help : {"?", "help", "HeLp", "-?", "-hElP", "/?", "/Help"}) {
    TerminalSession session({{help}});
    ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << help << "\n" << session.screenText();
    session.settle();
    expectRows(session, kUsageRows);
    for (int r = 11; r <= 25; ++r) EXPECT_EQ(session.row(r), "") << help << " row " << r;
    EXPECT_EQ(session.cursor(), std::make_pair(11, 1)) << help;
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(session.cellColours(1, 1), std::make_pair(7, 0)) << "light grey on black";
    session.send("x");
    EXPECT_EQ(session.waitForExit(), 0) << help;
    expectRows(session, kUsageRows);  // the last screen stays
    EXPECT_TRUE(session.cursorVisible());
  }
}

TEST(UsageScreen, AWaitForAKeyUsesNoCpu) {
  TerminalSession session({{"/?"}});
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  session.settle();
  // Counted only after the screen has settled, so that the work of starting and drawing stays out
  // of the difference.
  const long before = cpuTicks(session.pid());
  session.settle(1000, 1100);
  EXPECT_LE(cpuTicks(session.pid()) - before, 2) << "ticks of CPU in one idle second";
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(UsageScreen, NoHelpSwitchGoesToTheDriverFileCheck) {
  TempDirectory dir;
  // Close to help switches but not among them, so each is taken as a file name, which the empty
  // directory cannot satisfy.
  for (const char* tail : {"/h", "-?x"}) {
    TerminalSession session({{tail}, dir.path()});
    ASSERT_TRUE(session.waitForScreenText("TurboLane driver file not found!")) << tail << "\n" << session.screenText();
  }
  // Two arguments become one upper-cased name joined by a blank: help and me give HELP ME,
  // although the first word alone is a switch.
  TerminalSession twoWords({{"help", "me"}, dir.path()});
  ASSERT_TRUE(twoWords.waitForRow(4, "HELP ME TurboLane driver file not found!")) << twoWords.screenText();
}

TEST(UsageScreen, VersionGoesToStandardOutputWithNoScreen) {
  TerminalSession session({{"--version"}});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.output(), "kromatik 1.0\r\nReleased under the MIT licence (see /usr/share/doc/kromatik/copyright); there is no warranty.\r\n");
  // An unfinished option name is enough here. The lines end in a bare line feed, where the
  // terminal run above shows CR LF.
  const Transcript transcript = runRedirected({{"--vers"}}, "");
  EXPECT_EQ(transcript.status, 0);
  EXPECT_EQ(transcript.output, "kromatik 1.0\nReleased under the MIT licence (see /usr/share/doc/kromatik/copyright); there is no warranty.\n");
  // Option names are in lower case, as GNU tools have them.
  const Transcript upper = runRedirected({{"--VERSION"}}, "");
  EXPECT_EQ(upper.status, 2);
  EXPECT_EQ(upper.errors, "kromatik: unknown option --VERSION (see kromatik --help)\n");
}

// Redirected output ends with a line end, so a shell's prompt after it
// starts on a line of its own.
TEST(UsageScreen, RedirectedOutputEndsOnALineOfItsOwn) {
  TempDirectory dir;
  dir.write("CAR.DRV", std::string(96, 'c'));
  const Transcript transcript = runRedirected({{"car.drv"}, dir.path()}, "q\r");
  EXPECT_EQ(transcript.status, 0);
  const std::string end = "Choose driver color scheme or option? q\r\n";
  // Guards the subtraction below: with output shorter than the ending, the unsigned difference
  // would wrap round and substr would throw.
  ASSERT_GE(transcript.output.size(), end.size());
  EXPECT_EQ(transcript.output.substr(transcript.output.size() - end.size()), end);
}

TEST(UsageScreen, RedirectedTranscriptByteForByte) {
  const Transcript transcript = runRedirected({{"HELP"}}, "");
  EXPECT_EQ(transcript.status, 0);
  EXPECT_EQ(transcript.output, asTranscript(kUsageRows));
}

TEST(UsageScreen, ARunWithNothingAfterTheNameIsInteractive) {
  TempDirectory dir;
  // Empty and blank arguments count as no arguments, so both runs must stop at the file prompt.
  for (std::vector<std::string> args : {std::vector<std::string>{}, std::vector<std::string>{"", "  "}}) {
    TerminalSession session({args, dir.path()});
    ASSERT_TRUE(session.waitForRow(6, "?")) << session.screenText();
    expectRows(session, filePromptRows());
    EXPECT_EQ(session.cursor(), std::make_pair(6, 3));
    EXPECT_TRUE(session.cursorVisible());
    session.send("quit\r");
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

}  // namespace kromatik::e2e
