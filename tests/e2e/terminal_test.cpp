#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <tuple>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const std::size_t close = text.rfind(')');
  return close == std::string::npos ? '?' : text[close + 2];
}

// Whether the process sleeps inside a write system call.
bool processWaitsInWrite(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return processState(pid) == 'S' && (call >> number) && number == SYS_write;
}

// The descriptors of the process that are its controlling terminal opened
// anew, with their flags.
std::vector<int> ownTerminalFlags(pid_t pid) {
  std::vector<int> flags;
  const std::string folder = "/proc/" + std::to_string(pid);
  for (int fd = 0; fd < 64; ++fd) {
    char target[256];
    const ssize_t n = readlink((folder + "/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n <= 0 || std::string_view(target, static_cast<std::size_t>(n)) != "/dev/tty") continue;
    std::ifstream info(folder + "/fdinfo/" + std::to_string(fd));
    std::string field;
    int value = 0;
    while (info >> field && field != "flags:") {
    }
    if (info >> std::oct >> value) flags.push_back(value);
  }
  return flags;
}

}  // namespace

TEST(Terminal, TheShellPromptStartsOnAFreshRowAfterTheEnd) {
  TempDirectory dir;
  dir.write("CAR.DRV", std::string(96, 'c'));
  TerminalSession session({{"car.drv"}, dir.path()});
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.send("q\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.row(22), "Choose driver color scheme or option? q");
  EXPECT_EQ(session.cursor(), std::make_pair(23, 1));
  EXPECT_TRUE(session.cursorVisible());
}

TEST(Terminal, ResizesRepaintAtEverySize) {
  TempDirectory dir;
  dir.write("CAR.DRV", std::string(96, 'c'));
  TerminalSession session({{}, dir.path()});
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("car.drv\r");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.resize(12, 40);
  ASSERT_TRUE(session.waitForRow(4, "Current driver file: car.drv")) << session.screenText();
  EXPECT_EQ(session.row(1), std::string(kTitleRows[0]).substr(0, 40));
  EXPECT_EQ(session.row(12), "[M]ustang (Red)");
  session.resize(60, 200);
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?")) << session.screenText();
  for (int r = 23; r <= 60; ++r) EXPECT_EQ(session.row(r), "") << r;
  session.send("3\r");
  ASSERT_TRUE(session.waitForRow(9, "Press any key to continue..."));
  session.resize(25, 80);
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.send("Q\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Terminal, StopAndContinueHandTheTerminalBackAndRepaint) {
  TerminalSession session({{"/?"}});
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  session.settle();
  kill(session.pid(), SIGTSTP);
  ASSERT_TRUE(session.waitUntil([&] { return processState(session.pid()) == 'T'; }));
  session.settle();
  EXPECT_TRUE(session.cursorVisible());
  session.send("\x1b[2J");  // meanwhile the shell draws over the screen
  kill(session.pid(), SIGCONT);
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << session.screenText();
  session.settle();
  EXPECT_FALSE(session.cursorVisible());
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
}

// A stop the program did not ask for: the shell takes the terminal back in
// its own modes; after fg the program is in raw mode again and repaints.
TEST(Terminal, AfterSigstopAndContinueTheTerminalIsRetaken) {
  TerminalSession session({{"/?"}});
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  session.settle();
  kill(session.pid(), SIGSTOP);
  ASSERT_TRUE(session.waitUntil([&] { return processState(session.pid()) == 'T'; }));
  termios cooked{};
  ASSERT_EQ(tcgetattr(session.masterFd(), &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  ASSERT_EQ(tcsetattr(session.masterFd(), TCSANOW, &cooked), 0);
  session.send("\x1b[2J");
  kill(session.pid(), SIGCONT);
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << session.screenText();
  session.send("x");  // a key as it is pressed, not a line
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.screenText().find("xx"), std::string::npos) << "typed text echoed by the terminal";
}

// Pairs of signals close together: afterwards the wait is idle again and
// keys are still read.
TEST(Terminal, SignalsInQuickPairsLeaveTheWaitIdle) {
  TerminalSession session({{"/?"}});
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  for (int round = 0; round < 500; ++round) {
    kill(session.pid(), SIGWINCH);
    kill(session.pid(), SIGWINCH);
    if (round % 50 == 0) session.settle(5, 200);
  }
  session.settle(300);
  const long before = cpuTicks(session.pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LE(cpuTicks(session.pid()) - before, 2) << "ticks of CPU in one idle second";
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
}

// A fatal signal writes the restore bytes through a non-blocking
// description of the terminal of the program's own, so that a terminal
// with room for only part of them cannot hold the dying process, and the
// description shared with the shell stays as the shell has it.
TEST(Terminal, TheEmergencyRestoreHasADescriptionOfItsOwn) {
  TerminalSession session(Launch{});
  ASSERT_TRUE(session.waitForRow(6, "?"));
  std::vector<int> flags;
  for (int i = 0; i < 200 && flags.empty(); ++i) {  // opened at the first wait, just after the screen
    flags = ownTerminalFlags(session.pid());
    if (flags.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(flags.size(), 1u) << "descriptions of /dev/tty the program holds";
  EXPECT_EQ(flags[0] & O_ACCMODE, O_WRONLY);
  EXPECT_NE(flags[0] & O_NONBLOCK, 0);
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0);
}

// A terminal that takes no more output (nobody reads it): a fatal signal
// still ends the process, after a bounded try at the restore bytes.
TEST(Terminal, AFatalSignalEndsTheProcessWhenTheTerminalDoesNotDrain) {
  for (int sig : {SIGUSR1, SIGQUIT}) {
    TerminalSession session(Launch{});
    ASSERT_TRUE(session.waitForRow(6, "?"));
    // Repaints until the terminal's buffer is full and the program blocks.
    for (int i = 0; i < 400 && processWaitsInWrite(session.pid()) == false; ++i) {
      kill(session.pid(), SIGWINCH);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(session.pid(), sig);
    int raw = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
      ended = waitpid(session.pid(), &raw, WNOHANG) == session.pid();
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "signal " << sig << ": stuck writing to a terminal that does not drain";
    if (ended) {
      EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << sig;
    }
  }
}

// nohup: a hang-up the parent had ignored stays ignored.
TEST(Terminal, AHangupIgnoredByTheParentStaysIgnored) {
  Launch launch({"-c", "trap '' HUP; exec \"$0\" /?", programPath()});
  launch.program = "/bin/sh";
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  session.settle();
  kill(session.pid(), SIGHUP);
  session.settle(300);
  EXPECT_EQ(processState(session.pid()) == 'Z', false) << "ended by the ignored hang-up";
  session.send("x");
  EXPECT_EQ(session.waitForExit(), 0);
}

namespace {

// What a pseudo-terminal starts with, as the harness's does (read from
// one of its own: the program may have changed the session's already).
termios freshPtySettings() {
  int master = -1, slave = -1;
  termios settings{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return settings;
  tcgetattr(slave, &settings);
  close(master);
  close(slave);
  return settings;
}

}  // namespace

TEST(Terminal, AFatalSignalStillRestoresTheTerminal) {
  TerminalSession session({{"/?"}});
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
  session.settle();
  EXPECT_FALSE(session.cursorVisible());
  kill(session.pid(), SIGSEGV);
  EXPECT_EQ(session.waitForExit(), 128 + SIGSEGV);
  EXPECT_TRUE(session.cursorVisible());
}

// Whatever ends the program, the terminal's line settings are as they were
// before it started: a fault or a quit at a key wait, a rare signal that
// comes the moment the terminal is raw, before any handler of it is in, a
// fault or a quit at that moment and at the moment the program opens
// /dev/tty (early_signal.c sends each there).
TEST(Terminal, EveryEndingSignalLeavesThePtySettingsAsTheyWere) {
  const auto lineFlags = [](const termios& t) {
    return std::make_tuple(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), t.c_iflag & (ICRNL | IXON), t.c_oflag & OPOST);
  };
  const struct {
    int sig;
    bool early;
    const char* when = "KROMATIK_TEST_SIGNAL_WHEN_RAW";
  } cases[] = {{SIGSEGV, false},
               {SIGQUIT, false},
               {SIGUSR2, true},
               {SIGALRM, true},
               {SIGRTMIN + 1, true},
               {SIGQUIT, true},
               {SIGSEGV, true},
               {SIGQUIT, true, "KROMATIK_TEST_SIGNAL_AT_TTY"},
               {SIGSEGV, true, "KROMATIK_TEST_SIGNAL_AT_TTY"}};
  const termios before = freshPtySettings();
  ASSERT_TRUE(before.c_lflag & ICANON);
  for (const auto& c : cases) {
    Launch launch({"/?"});
    if (c.early)
      launch.with(c.when, std::to_string(c.sig))
          .with("LD_PRELOAD", KROMATIK_EARLY_SIGNAL)
          .with("ASAN_OPTIONS", "verify_asan_link_order=0");
    TerminalSession session(launch);
    if (!c.early) {
      ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << c.sig;
      session.settle();
      kill(session.pid(), c.sig);
    }
    EXPECT_EQ(session.waitForExit(), 128 + c.sig) << c.sig;
    termios after{};
    ASSERT_EQ(tcgetattr(session.masterFd(), &after), 0);
    EXPECT_EQ(lineFlags(after), lineFlags(before)) << "signal " << c.sig << (c.early ? std::string(" at ") + c.when : std::string(" at a key wait"));
  }
}

// A fault on an overflowed stack (a key read deep in a small stack) still
// hands the terminal back: the fatal handlers have a stack of their own.
TEST(Terminal, AnOverflowedStackStillRestoresTheTerminal) {
  const termios before = freshPtySettings();
  Launch launch;
  launch.with("KROMATIK_TEST_OVERFLOW_AT_KEY", "a")
      .with("LD_PRELOAD", KROMATIK_EARLY_SIGNAL)
      .with("ASAN_OPTIONS", "verify_asan_link_order=0");
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(6, "?")) << session.screenText();
  session.settle();
  session.send("a");
  EXPECT_EQ(session.waitForExit(), 128 + SIGSEGV);
  termios after{};
  ASSERT_EQ(tcgetattr(session.masterFd(), &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG)) << "the terminal was left raw";
  EXPECT_TRUE(session.cursorVisible());
}

TEST(Terminal, SignalsThatEndTheProcessHandTheTerminalBackFirst) {
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGQUIT, SIGRTMIN + 3}) {
    TerminalSession session({{"/?"}});
    ASSERT_TRUE(session.waitForRow(10, "Press any key to exit..."));
    session.settle();
    EXPECT_FALSE(session.cursorVisible());
    kill(session.pid(), sig);
    EXPECT_EQ(session.waitForExit(), 128 + sig) << sig;
    EXPECT_TRUE(session.cursorVisible()) << sig;
  }
}

// A termination request ends the program at once: the break text where the
// cursor is, no key wait, the terminal handed back, then the signal's own end.
TEST(Terminal, SigtermAndSighupEndPromptlyByTheirSignal) {
  TempDirectory dir;
  for (int sig : {SIGTERM, SIGHUP}) {
    TerminalSession atKeyWait({{"/?"}});
    ASSERT_TRUE(atKeyWait.waitForRow(10, "Press any key to exit..."));
    atKeyWait.settle();
    kill(atKeyWait.pid(), sig);
    EXPECT_EQ(atKeyWait.waitForExit(1000), 128 + sig) << sig;
    atKeyWait.settle();
    EXPECT_EQ(atKeyWait.row(11), "*Break*") << sig;
    EXPECT_EQ(atKeyWait.screenText().find("Hit any key"), std::string::npos) << sig;
    EXPECT_TRUE(atKeyWait.cursorVisible());

    TerminalSession atPrompt({{}, dir.path()});
    ASSERT_TRUE(atPrompt.waitForRow(6, "?"));
    atPrompt.send("abc");
    ASSERT_TRUE(atPrompt.waitForRow(6, "? abc"));
    kill(atPrompt.pid(), sig);
    EXPECT_EQ(atPrompt.waitForExit(1000), 128 + sig) << sig;
    atPrompt.settle();
    EXPECT_EQ(atPrompt.row(6), "? abc*Break*") << sig;
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// What the terminal answers is read by the program, never by the shell
// after it: a shell reads for a second what is left on the terminal once
// the program has ended. The answers come 300 ms late, as over a slow
// link; with the keys from a pipe, nothing is asked at all.
TEST(Terminal, TheAnswersNeverReachTheShell) {
  TempDirectory dir;
  const std::string shell = "stty -icanon -echo min 0 time 10; cat -v > leftover";
  for (const bool piped : {false, true}) {
    Launch launch({"-c", (piped ? "printf 'QUIT\\r' | \"$0\"; " : "\"$0\"; ") + shell, programPath()}, dir.path());
    launch.program = "/bin/sh";
    launch.answerDelayMs = 300;
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(6, piped ? "? QUIT" : "?")) << session.screenText();
    if (!piped) session.send("QUIT\r");
    EXPECT_EQ(session.waitForExit(5000), 0);
    EXPECT_EQ(dir.read("leftover"), "") << (piped ? "keys from a pipe" : "answers 300 ms late");
    if (piped) {
      EXPECT_EQ(session.output().find("\x1bP$q"), std::string::npos) << "asked a terminal whose answers go unread";
    }
  }
}

// A terminal that never answers (its device attributes neither): once
// the answers' time after the questions is over, the end waits for none,
// and what is typed after the quit reaches the shell.
TEST(Terminal, KeysAfterTheQuitReachTheShellOnceNoAnswerCanCome) {
  TempDirectory dir;
  Launch launch({"-c", "\"$0\"; stty -icanon -echo min 0 time 10; cat -v > leftover", programPath()}, dir.path());
  launch.program = "/bin/sh";
  launch.emulatorAnswers = false;
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(6, "?")) << session.screenText();
  ASSERT_TRUE(session.waitUntil([&] { return session.output().find("\x1b[c") != std::string::npos; }));
  // Past the five seconds in which answers may come, counted from the questions.
  timespec pause{5, 200'000'000L};
  nanosleep(&pause, nullptr);
  session.send("QUIT\r");
  // Typed a moment later, as a user types on: read in a read of its own.
  timespec moment{0, 50'000'000L};
  nanosleep(&moment, nullptr);
  session.send("echo typed");
  EXPECT_EQ(session.waitForExit(5000), 0);
  EXPECT_EQ(dir.read("leftover"), "echo typed");
}

// GNU screen prints a DCS question's body as text on the terminal outside:
// inside it (its STY, or a screen TERM that is not tmux's) nothing is asked.
TEST(Terminal, NoCursorQuestionsInsideGnuScreen) {
  TempDirectory dir;
  const struct {
    std::vector<std::pair<std::string, std::string>> environment;
    bool asked;
  } cases[] = {
      {{{"TERM", "xterm-256color"}}, true},
      {{{"TERM", "screen.xterm-256color"}}, false},
      {{{"TERM", "xterm-256color"}, {"STY", "4242.pts-1.host"}}, false},
      {{{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux-0/default,42,0"}}, true},
  };
  for (const auto& c : cases) {
    Launch launch({}, dir.path());
    for (const auto& [name, value] : c.environment) launch.with(name, value);
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(6, "?")) << session.screenText();
    session.send("QUIT\r");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.output().find("\x1bP$q") != std::string::npos, c.asked) << c.environment.back().second;
  }
}

// With standard input a pipe the terminal is asked nothing, so the
// program cannot learn the user's cursor: it leaves its style and colour
// as they are, neither setting them nor "giving back" the defaults.
TEST(Terminal, APipedInputLeavesTheUsersCursorAsItIs) {
  TempDirectory dir;
  dir.write("CAR.DRV", std::string(96, 'c'));
  Launch launch({}, dir.path());
  launch.program = "sh";
  launch.arguments = {"-c", "printf 'car.drv\\rj\\r q\\r' | exec \"$0\"", programPath()};
  TerminalSession session(launch);
  EXPECT_EQ(session.waitForExit(), 0) << session.screenText();
  const std::string& out = session.output();
  ASSERT_NE(out.find("Jeep (Shale Green) color scheme selected"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << "not painted as at a terminal";
  EXPECT_EQ(out.find("\x1bP$q"), std::string::npos) << "asked with its answers out of reach";
  EXPECT_EQ(out.find(" q"), std::string::npos) << "the cursor's style was set: " << testing::PrintToString(out);
  EXPECT_EQ(out.find("\x1b]12"), std::string::npos) << "the cursor's colour was set";
  EXPECT_EQ(out.find("\x1b]112"), std::string::npos) << "the cursor's colour was reset";
}

// The cursor is hidden only where the entry can show it again (civis and
// cnorm both), and the emergency restore of a crash shows it only where
// the entry has cnorm: TERM=ansi has neither, and an entry with civis
// alone is never hidden.
TEST(Terminal, TheCursorIsHiddenOnlyWhereItCanBeShownAgain) {
  TempDirectory dir;
  dir.write("civis-only.src", "kromatik-civis-only|civis without cnorm,\n\tcnorm@, use=xterm-256color,\n");
  ASSERT_EQ(std::system(("tic -x -o " + dir.path() + "/terminfo " + dir.path() + "/civis-only.src").c_str()), 0);
  const struct {
    const char* term;
    bool hides;
  } cases[] = {{"xterm-256color", true}, {"ansi", false}, {"kromatik-civis-only", false}};
  for (const auto& c : cases) {
    Launch launch({"/?"}, dir.path());
    launch.with("TERM", c.term).with("TERMINFO", dir.path() + "/terminfo");
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...")) << c.term << session.screenText();
    session.settle();
    const std::size_t before = session.output().size();
    kill(session.pid(), SIGSEGV);
    EXPECT_EQ(session.waitForExit(), 128 + SIGSEGV) << c.term;
    const std::string& out = session.output();
    EXPECT_EQ(out.find("\x1b[?25l") != std::string::npos, c.hides) << c.term;
    EXPECT_EQ(out.find("\x1b[?25h", before) != std::string::npos, c.hides) << c.term << ": the crash's restore";
  }
}

// Over a slow link: answers that come more than a second after the
// questions, each cut after its ESC and the rest 300 ms later, are still
// answers, never keys: the entry typed after them is what was typed.
TEST(Terminal, LateAnswersCutAfterTheirEscAreStillAnswers) {
  TempDirectory dir;
  Launch launch({}, dir.path());
  launch.with("TERM", "xterm");
  launch.answerDelayMs = 1200;
  launch.answerSplitMs = 300;
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(6, "?"));
  ASSERT_TRUE(session.waitUntil([&] { return !session.answersPending(); }, 10000));
  session.settle();
  session.send("car.drv\r");
  ASSERT_TRUE(session.waitForRow(4, "car.drv TurboLane driver file not found!")) << session.screenText();
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.leftForTheShell(), "");
}

// A quit typed before the answers came: the end waits for them (up to the
// device attributes' answer, which comes last), so none reaches the shell.
TEST(Terminal, AQuickQuitLeavesNoAnswerForTheShell) {
  TempDirectory dir;
  Launch launch({}, dir.path());
  launch.with("TERM", "xterm");
  launch.answerDelayMs = 1500;
  TerminalSession session(launch);
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("QUIT\r");
  EXPECT_EQ(session.waitForExit(10000), 0);
  EXPECT_EQ(session.leftForTheShell(), "") << "the answers were left for the shell";
}

// The user's cursor comes back as it was: the style and the colour the
// terminal answered, or, where it answers neither (nor the device
// attributes that end the answers, which the end waits five seconds for),
// its configured ones. Answers after the device attributes were asked by no one.
TEST(Terminal, TheCursorsOwnStyleAndColourComeBack) {
  TempDirectory dir;
  for (const bool answers : {true, false}) {
    Launch launch({}, dir.path());
    launch.emulatorAnswers = false;  // the answers are the test's, as xterm gives them
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(6, "?"));
    ASSERT_TRUE(session.waitUntil([&] { return session.output().find("\x1b]12;?\x07\x1b[c") != std::string::npos; }));
    if (answers) {
      session.send("\x1bP1$r4 q\x1b\\");  // a steady underline
      session.send("\x1b]12;rgb:ffff/0000/0000\x07");  // a red cursor
      session.send("\x1b[?64;1;2;22c");
      session.settle();
      session.send("\x1bP1$r2 q\x1b\\\x1b]12;rgb:0000/0000/0000\x07");  // asked by no one
    }
    session.send("quit\r");
    EXPECT_EQ(session.waitForExit(10000), 0);  // without answers, the end waits out their time
    const std::string end = session.output().substr(session.output().rfind("quit"));
    if (answers) {
      EXPECT_NE(end.find("\x1b[4 q"), std::string::npos) << testing::PrintToString(end);
      EXPECT_NE(end.find("\x1b]12;rgb:ffff/0000/0000\x07"), std::string::npos) << testing::PrintToString(end);
      EXPECT_EQ(end.find("\x1b]112\x07"), std::string::npos) << testing::PrintToString(end);
      EXPECT_EQ(end.find("rgb:0000/0000/0000"), std::string::npos) << testing::PrintToString(end);
    } else {
      EXPECT_NE(end.find("\x1b[0 q"), std::string::npos) << testing::PrintToString(end);
      EXPECT_NE(end.find("\x1b]112\x07"), std::string::npos) << testing::PrintToString(end);
    }
    EXPECT_EQ(session.row(6), "? quit") << "the answers were taken for keys";
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Each terminal as its terminfo entry describes it: the keypad's transmit
// mode on while the program has the terminal, and off again at the end,
// where the entry has it (st sends its editing keys in that mode as the
// entry says: ESC [ 2 ~ for Insert); where the entry lacks background-
// colour erase (GNU screen, kitty), the emulator is made to lack it too,
// and the console's black still reaches every cell.
TEST(Terminal, TheTerminalsOwnDescriptionDecides) {
  TempDirectory dir;
  const struct {
    const char* term;
    const char *keypadOn, *keypadOff;
    bool backgroundErase;
  } cases[] = {
      {"xterm-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true},
      {"st-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true},
      {"screen", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", false},
      {"xterm-kitty", "\x1b[?1h", "\x1b[?1l", false},
      {"linux", "", "", true},
  };
  for (const auto& c : cases) {
    Launch launch({}, dir.path());
    launch.with("TERM", c.term).backgroundErase = c.backgroundErase;
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(6, "?")) << c.term << "\n" << session.screenText();
    session.settle();
    int uncoloured = 0;
    for (int r = 1; r <= 25; ++r)
      for (int k = 1; k <= 80; ++k) uncoloured += session.defaultBackground(r, k);
    EXPECT_EQ(uncoloured, 0) << c.term << ": cells without the console's black";
    session.send("ab\x1b[H\x1b[2~x");  // Home, then Insert as the keypad mode sends it
    ASSERT_TRUE(session.waitForRow(6, "? xab")) << c.term << "\n" << session.screenText();
    session.send("\x1b");  // Esc erases the entry
    ASSERT_TRUE(session.waitForRow(6, "?")) << c.term << "\n" << session.screenText();
    session.send("quit\r");
    EXPECT_EQ(session.waitForExit(), 0) << c.term;
    const std::string& out = session.output();
    if (*c.keypadOn) {
      const std::size_t on = out.find(c.keypadOn);
      EXPECT_LT(on, out.find("Enter short filename")) << c.term << ": the keypad mode is on before the first key";
      EXPECT_GT(out.rfind(c.keypadOff), out.rfind(c.keypadOn)) << c.term << ": and off at the end";
    } else {
      EXPECT_EQ(out.find("\x1b="), std::string::npos) << c.term;
    }
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Only what the terminal's entry offers is sent: the console's colours
// where it has colours, the cursor hidden where it can be, the questions
// where the entry says the cursor can be set (or it has 256 colours), and
// the cursor's style and colour where the entry says so or the terminal
// answered (libvterm answers the style's question, not the colour's).
TEST(Terminal, OnlyWhatTheEntryOffersIsSent) {
  TempDirectory dir;
  const struct {
    std::vector<std::pair<std::string, std::string>> environment;
    bool colours, visibility, asked, style, cursorColour;
  } cases[] = {
      {{{"TERM", "xterm-256color"}}, true, true, true, true, true},
      {{{"TERM", "vt100"}}, false, false, false, false, false},
      {{{"TERM", "vt220"}}, false, true, false, false, false},
      {{{"TERM", "ansi"}}, true, false, false, false, false},
      {{{"TERM", "screen"}, {"STY", "4242.pts-1.host"}}, true, true, false, false, false},
      {{{"TERM", "xterm-kitty"}}, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    Launch launch({}, dir.path());
    for (const auto& [name, value] : c.environment) launch.with(name, value);
    TerminalSession session(launch);
    const std::string& term = c.environment.front().second;
    ASSERT_TRUE(session.waitForRow(6, "?")) << term << session.screenText();
    session.send("ab");  // a paint after the answers
    ASSERT_TRUE(session.waitForRow(6, "? ab")) << term;
    session.settle();
    session.send("\x1b");
    session.settle();
    session.send("QUIT\r");
    EXPECT_EQ(session.waitForExit(), 0) << term;
    const std::string& out = session.output();
    const auto has = [&](std::string_view bytes) { return out.find(bytes) != std::string::npos; };
    EXPECT_EQ(has("\x1b[0;37;40m"), c.colours) << term;
    EXPECT_EQ(has("\x1b[0m"), c.colours) << term;
    EXPECT_EQ(has("\x1b[?25l"), c.visibility) << term;
    EXPECT_EQ(has("\x1b[?25h"), c.visibility) << term;
    EXPECT_EQ(has("\x1bP$q q"), c.asked) << term;
    EXPECT_EQ(has("\x1b[3 q"), c.style) << term;
    EXPECT_EQ(has("\x1b]12;#aaaaaa\x07"), c.cursorColour) << term;
    EXPECT_EQ(has("\x1b]112\x07") || has("\x1b]12;rgb"), c.cursorColour) << term;
  }
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// The keypad's transmit mode (xterm's smkx, rmkx) is on only where the keys
// come from the terminal painted on, and off again at every end: a quit, a
// signal's end, and a fault's emergency restore.
TEST(Terminal, TheKeypadModeIsOnOnlyWithTheTerminalsKeysAndOffAtEveryEnd) {
  const std::string on = "\x1b[?1h\x1b=", off = "\x1b[?1l\x1b>";
  TempDirectory dir;
  for (const int ending : {0, SIGTERM, SIGQUIT}) {
    TerminalSession session(Launch({}, dir.path()));
    ASSERT_TRUE(session.waitForRow(6, "?")) << session.screenText();
    session.settle();
    if (ending == 0)
      session.send("QUIT\r");
    else
      kill(session.pid(), ending);
    EXPECT_EQ(session.waitForExit(), ending == 0 ? 0 : 128 + ending) << ending;
    const std::string& out = session.output();
    ASSERT_NE(out.find(on), std::string::npos) << ending;
    EXPECT_NE(out.find(off, out.rfind(on)), std::string::npos) << ending << ": the keypad mode was left on";
  }
  Launch piped({"-c", "printf 'QUIT\\r' | \"$0\"", programPath()}, dir.path());
  piped.program = "/bin/sh";
  TerminalSession session(piped);
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.output().find(on), std::string::npos) << "keys from a pipe: the terminal's keypad is not theirs";
}

}  // namespace kromatik::e2e
