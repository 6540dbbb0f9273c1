#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

constexpr const char* kBreakKey = "\x1b\x03";  // Alt+Ctrl+C
constexpr const char* kPauseKey = "\x1b\x13";  // Alt+Ctrl+S
constexpr const char* kEchoKey = "\x1b\x10";   // Alt+Ctrl+P

void startUsage(TerminalSession& session) {
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << session.screenText();
  session.settle();
}

}  // namespace

TEST(BreakKeys, BreakDuringAKeyWaitByKeyAndBySignal) {
  // Alt+Ctrl+C as ESC 0x03 and as xterm's eighth-bit C1 code, Ctrl+Shift+F9
  // as xterm and rxvt send it, and SIGINT (empty).
  for (const char* way : {kBreakKey, "\xc2\x83", "\x1b[20;6~", "\x1b[33^", ""}) {
    const bool bySignal = !*way;
    TerminalSession session({{"/?"}});
    startUsage(session);
    if (bySignal)
      kill(session.pid(), SIGINT);
    else
      session.send(way);
    ASSERT_TRUE(session.waitForRow(12, "Hit any key to return to system")) << session.screenText();
    EXPECT_EQ(session.row(11), "*Break*");
    session.settle(400);  // keys typed during the short pause do not count
    EXPECT_FALSE(session.waitForExit(100).has_value());
    session.send("k");
    EXPECT_EQ(session.waitForExit(), 0);
    for (std::size_t i = 0; i < kUsageRows.size(); ++i) EXPECT_EQ(session.row(static_cast<int>(i) + 1), kUsageRows[i]);
    EXPECT_TRUE(session.cursorVisible());
  }
}

TEST(BreakKeys, BreakWithRedirectedOutputEndsAtOnce) {
  RedirectedRun run({{"/?"}});
  for (int i = 0; i < 200 && run.output().find("Press any key to exit...") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.waitForExit(), 0);
  EXPECT_EQ(run.output(), asTranscript(kUsageRows) + "*Break*\r\n");  // ends on a line of its own
}

TEST(BreakKeys, CtrlCAtAPromptBreaksAfterTheTypedText) {
  TempDirectory dir;
  TerminalSession session({{}, dir.path()});
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("abc\x1b[H");  // the cursor back at the start of the line
  session.settle();
  session.send("\x03");
  ASSERT_TRUE(session.waitForRow(7, "Hit any key to return to system")) << session.screenText();
  EXPECT_EQ(session.row(6), "? abc*Break*");
  session.settle(400);
  session.send("\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(BreakKeys, PauseHoldsAndTheKeyThatEndsItIsDropped) {
  TerminalSession session({{"/?"}});
  startUsage(session);
  session.send(kPauseKey);
  session.settle();
  session.send("x");  // ends the pause, and is dropped
  EXPECT_FALSE(session.waitForExit(300).has_value());
  session.send(kPauseKey);
  session.settle();
  session.send(kBreakKey);  // while paused a break only ends the pause
  EXPECT_FALSE(session.waitForExit(300).has_value());
  EXPECT_EQ(session.row(11), "");
  session.send("y");
  EXPECT_EQ(session.waitForExit(), 0);
}

// A pause asked for during an entry waits for the entry's end: the keys
// after it go into the line (none is taken as the key that ends the pause),
// and the pause holds the program after Enter, using no CPU, until a key
// that is dropped.
TEST(BreakKeys, APauseDuringAnEntryHoldsTheProgramAfterItAndUsesNoCpu) {
  TempDirectory dir;
  TerminalSession session({{}, dir.path()});
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("ab");
  ASSERT_TRUE(session.waitForRow(6, "? ab"));
  session.send(std::string(kPauseKey) + "cd");
  ASSERT_TRUE(session.waitForRow(6, "? abcd")) << session.screenText();
  session.send("\r");
  session.settle();
  const long before = cpuTicks(session.pid());
  session.settle(1000, 1100);
  EXPECT_LE(cpuTicks(session.pid()) - before, 2) << "ticks of CPU in one paused second";
  EXPECT_EQ(session.row(4), "Enter short filename of driver file including .DRV extension, type QUIT to exit.")
      << "the flow went on while paused: " << session.screenText();
  session.send("k");  // ends the pause and is dropped
  ASSERT_TRUE(session.waitForRow(4, "abcd TurboLane driver file not found!")) << session.screenText();
  session.send("x");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(BreakKeys, PrinterEchoWritesWhatTheScreenShows) {
  TempDirectory dir;
  const std::string printer = dir.path() + "/printer";
  TerminalSession session(Launch({}, dir.path()).with("KROMATIK_PRINTER", printer));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send(kEchoKey);
  session.send("nofile.drv\r");
  ASSERT_TRUE(session.waitForRow(6, "Press any key to continue...")) << session.screenText();
  session.settle();
  // The echo asked for during the entry starts after it: the listing's
  // header line, then the whole screen.
  std::string header = "C:" + dir.path();
  for (char& c : header) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(dir.read("printer"),
            header + "\r\n" +
                asTranscript(withTitle({"nofile.drv TurboLane driver file not found!", "", "Press any key to continue..."})));
  session.send(kEchoKey);  // off again; it also ends the key wait (0, 114)
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(dir.read("printer").find("Enter short filename"), std::string::npos);
}

// An echo toggled during an entry starts after it: nothing of that entry
// is printed. An echo already on when an entry begins follows the line
// editor as it writes: typed characters, the blank a Backspace leaves, the
// line end.
TEST(BreakKeys, PrinterEchoStartsAfterTheEntryItWasAskedInAndFollowsTheNext) {
  TempDirectory dir;
  const std::string printer = dir.path() + "/printer";
  TerminalSession session(Launch({}, dir.path()).with("KROMATIK_PRINTER", printer));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("abc");
  ASSERT_TRUE(session.waitForRow(6, "? abc"));
  session.send(kEchoKey);
  session.send("def\r");
  ASSERT_TRUE(session.waitForRow(6, "Press any key to continue...")) << session.screenText();
  session.settle();
  std::string printed = dir.read("printer");
  EXPECT_NE(printed.find("abcdef TurboLane driver file not found!"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("def"), printed.find("abcdef TurboLane") + 3) << "the entry was echoed: " << printed;
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("cd\x7fx\r");
  ASSERT_TRUE(session.waitForRow(4, "cx TurboLane driver file not found!")) << session.screenText();
  session.settle();
  printed = dir.read("printer");
  EXPECT_NE(printed.find("\r\n? cd x\r\n"), std::string::npos) << printed;
}

// In a sticky folder anyone may write, another user's link is not
// followed (as the kernel's protected_symlinks would have it, whether it is
// on or not): the file it points to gets nothing. A link of one's own is.
TEST(BreakKeys, PrinterEchoFollowsNoLinkAnotherUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  for (const bool theirs : {true, false}) {
    TempDirectory dir;
    const std::string shared = dir.path() + "/shared", target = dir.path() + "/target", link = shared + "/printer";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    dir.write("target", "");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    if (theirs) {
      ASSERT_EQ(lchown(link.c_str(), 12345, 12345), 0);
    }
    TerminalSession session(Launch({}, dir.path()).with("KROMATIK_PRINTER", link));
    ASSERT_TRUE(session.waitForRow(6, "?"));
    session.send(kEchoKey);
    session.send("nofile.drv\r");
    session.settle();
    if (theirs) {
      EXPECT_EQ(dir.read("target"), "") << "the echo followed another user's link";
    } else {
      EXPECT_NE(dir.read("target").find("nofile.drv TurboLane driver file not found!"), std::string::npos);
    }
  }
}

// A printer that is a terminal gets glyphs, never a control byte of a name
// or of typed text.
TEST(BreakKeys, PrinterEchoOnATerminalIsSafe) {
  TempDirectory dir;
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  TerminalSession session(Launch({}, dir.path()).with("KROMATIK_PRINTER", name));
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send(kEchoKey);
  session.send("a\x01\x1a.drv\r");
  ASSERT_TRUE(session.waitForRow(6, "Press any key to continue...")) << session.screenText();
  session.settle();
  std::string printed;
  char buffer[4096];
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
  close(slave);
  close(master);
  EXPECT_NE(printed.find("a☺→.drv TurboLane driver file not found!\r\n"), std::string::npos) << printed;
  for (unsigned char c : printed) EXPECT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << static_cast<int>(c);
}

TEST(BreakKeys, ClosingTheTerminalEndsTheProgram) {
  TempDirectory dir;
  for (bool atPrompt : {false, true}) {
    TerminalSession session(atPrompt ? Launch({}, dir.path()) : Launch({"/?"}));
    ASSERT_TRUE(session.waitForScreenText(atPrompt ? "type QUIT to exit." : "Press any key to exit..."));
    session.settle();
    session.hangUp();
    EXPECT_TRUE(session.waitForExit(1000).has_value()) << (atPrompt ? "prompt" : "key wait");
  }
}

TEST(BreakKeys, EndOfRedirectedInputAtAKeyWaitEndsQuietly) {
  RedirectedRun run({{"help"}});
  run.closeInput();
  EXPECT_EQ(run.waitForExit(), 0);
  EXPECT_EQ(run.output(), asTranscript(kUsageRows));
}

}  // namespace kromatik::e2e
