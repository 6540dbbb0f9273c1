#include <fcntl.h>
#include <pty.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <atomic>
#include <cctype>
#include <random>
#include <cstring>
#include <thread>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

namespace fs = std::filesystem;

std::string driver(char fill) { return std::string(96, fill); }

// What may stand in the driver file after any part of an apply: the bytes
// outside the six colour positions are those it had.
void expectOnlyColourBytesChanged(const std::string& before, const std::string& after) {
  ASSERT_EQ(after.size(), 96u);
  for (int i = 0; i < 96; ++i) {
    const bool colour = (i >= 72 && i <= 74) || (i >= 76 && i <= 78);
    if (!colour) {
      EXPECT_EQ(after[i], before[i]) << "offset " << i;
    }
  }
}

// The length of one of the escape sequences the program itself sends at i:
// a CSI with numeric parameters and one of its final bytes, the cursor's
// show and hide, its shape, style question and colour; 0 for anything else.
std::size_t ownSequenceAt(const std::string& out, std::size_t i) {
  // The cursor-style question, the cursor colour and its hand-back, the
  // device attributes that end the questions, and xterm's keypad transmit
  // mode on and off.
  for (std::string_view own : {"\x1bP$q q\x1b\\", "\x1b]12;?\x07", "\x1b]12;#aaaaaa\x07", "\x1b]112\x07", "\x1b[c",
                               "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"})
    if (out.compare(i, own.size(), own) == 0) return own.size();
  if (out.compare(i, 2, "\x1b[") != 0) return 0;
  if (out.compare(i + 2, 4, "?25h") == 0 || out.compare(i + 2, 4, "?25l") == 0) return 6;
  std::size_t j = i + 2;
  while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) ++j;
  if (j < out.size() && std::strchr("HJKmrABCDn", out[j])) return j + 1 - i;
  if (out.compare(j, 2, " q") == 0 && j == i + 3) return j + 2 - i;
  return 0;
}

// Anything that starts with ESC but is none of the program's own, and any
// C0 byte but BEL (the bell), and BS, CR and LF (cursor moves), came from data.
bool onlyOwnControls(const std::string& out) {
  std::string stripped;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (const std::size_t own = ownSequenceAt(out, i)) {
      i += own - 1;
      continue;
    }
    stripped += out[i];
  }
  for (unsigned char c : stripped)
    if ((c < 0x20 && c != '\a' && c != '\b' && c != '\r' && c != '\n') || c == 0x7F) return false;
  // In UTF-8 a C1 byte stands only inside a multi-byte glyph.
  for (std::size_t i = 0; i < stripped.size(); ++i) {
    const auto c = static_cast<unsigned char>(stripped[i]);
    if (c >= 0x80 && c < 0xC0 && (i == 0 || static_cast<unsigned char>(stripped[i - 1]) < 0x80)) return false;
  }
  return true;
}

// The program run by a shell command line, "$0" being the program.
Launch throughShell(const std::string& command, std::string directory = {}) {
  Launch launch({"-c", command, programPath()}, std::move(directory));
  launch.program = "/bin/sh";
  return launch;
}

}  // namespace

TEST(Faults, ClosedStandardStreamsAreEmptyInputAndSwallowedOutput) {
  TempDirectory dir;
  for (const char* command : {"exec \"$0\" <&-", "exec \"$0\" <&- >&-", "exec \"$0\" <&- >&- 2>&-"}) {
    TerminalSession session(throughShell(command, dir.path()));
    EXPECT_EQ(session.waitForExit(2000), 0) << command;
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(Faults, AFileSizeLimitIsAFailedWrite) {
  TempDirectory dir;
  const std::string before = driver('f');
  dir.write("CAR.DRV", before);
  TerminalSession session(throughShell("ulimit -f 0; exec \"$0\" car.drv", dir.path()));
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?")) << session.screenText();
  session.send("3\r");
  ASSERT_TRUE(session.waitForRow(4, "CAR.DRV TurboLane driver file not found!")) << session.screenText();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(dir.read("CAR.DRV"), before);
}

// Standard output on a pipe whose reader never reads: the program blocks in
// a write, and a signal that ends it must still end it.
TEST(Faults, ASignalEndsTheProgramWhileItsOutputIsBlocked) {
  TempDirectory dir;
  dir.write("CAR.DRV", driver('b'));
  std::string script = "car.drv\r";
  for (int i = 0; i < 200; ++i) script += "zz\r";  // menu after menu, far more than the pipe holds
  dir.write("script", script);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    int stalled[2];
    ASSERT_EQ(pipe(stalled), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      dup2(open((dir.path() + "/script").c_str(), O_RDONLY), 0);
      dup2(stalled[1], 1);
      close(stalled[0]);
      ASSERT_EQ(chdir(dir.path().c_str()), 0);
      execl(programPath().c_str(), programPath().c_str(), nullptr);
      _exit(127);
    }
    close(stalled[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the pipe is full by now
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, WNOHANG), 0) << "blocked in its output";
    kill(pid, sig);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ended = waitpid(pid, &raw, WNOHANG) == pid;
    }
    EXPECT_TRUE(ended) << "signal " << sig << " did not end it within a second";
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
    }
    close(stalled[0]);
  }
}

// Files renamed into the checked name between the look and the open: a
// read-only file and a FIFO with a reader waiting. Neither may be opened for
// writing; the regular file between them is recoloured as usual.
TEST(Faults, NothingSwappedInBeforeTheOpenIsOpenedForWriting) {
  TempDirectory dir;
  const std::string writable = dir.write("rw.keep", driver('w'));
  const std::string readOnly = dir.write("ro.keep", driver('r'));
  chmod(readOnly.c_str(), 0444);
  const std::string fifo = dir.path() + "/fifo.keep";
  mkfifo(fifo.c_str(), 0666);
  const std::string target = dir.path() + "/CAR.DRV";
  const std::string staging = dir.path() + "/staging";
  fs::copy_file(writable, target);

  std::atomic<bool> done{false}, released{false};
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);  // returns once a writer opens it
    if (!done) released = true;
    if (fd >= 0) close(fd);
  });
  std::thread swapper([&] {
    for (unsigned i = 0; !done; ++i) {
      const std::string& next = i % 2 == 0 ? writable : (i % 4 == 1 ? readOnly : fifo);
      if (link(next.c_str(), staging.c_str()) == 0) rename(staging.c_str(), target.c_str());
      std::this_thread::yield();
    }
  });
  // A fixed number of runs, however fast the machine: each one either
  // recoloured a writable file or refused what stood there.
  for (int run = 0; run < 60; ++run) {
    const Transcript transcript = runRedirected({{"car.drv"}, dir.path()}, "3\r ");
    EXPECT_EQ(transcript.status, 0) << run;
    const bool applied = transcript.output.find("Primary Color RGB") != std::string::npos;
    const bool refused = transcript.output.find("not found") != std::string::npos ||
                         transcript.output.find("valid TurboLane driver file") != std::string::npos;
    EXPECT_TRUE(applied || refused) << run << ": " << transcript.output;
  }
  done = true;
  swapper.join();
  const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  reader.join();
  if (unblock >= 0) close(unblock);
  EXPECT_EQ(dir.read("ro.keep"), driver('r')) << "the read-only file was written";
  EXPECT_FALSE(released) << "the FIFO was opened for writing";
}

TEST(Faults, KilledAtAnyMomentOfAnApply) {
  std::mt19937 random(11);
  for (int round = 0; round < 12; ++round) {
    TempDirectory dir;
    const std::string before = driver('q');
    dir.write("CAR.DRV", before);
    TerminalSession session({{"car.drv"}, dir.path()});
    ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
    session.send("j\r");
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(session.pid(), SIGKILL);
    session.waitForExit();
    expectOnlyColourBytesChanged(before, dir.read("CAR.DRV"));
  }
}

TEST(Faults, HangupAtEveryKindOfWait) {
  TempDirectory dir;
  const auto hangUpAndExpectEnd = [](TerminalSession& session, const char* where) {
    session.settle();
    session.hangUp();
    EXPECT_TRUE(session.waitForExit(1000).has_value()) << where;
  };
  {
    TerminalSession paused({{"/?"}});
    ASSERT_TRUE(paused.waitForRow(10, "Press any key to exit..."));
    paused.send("\x1b\x13");
    hangUpAndExpectEnd(paused, "pause");
  }
  {
    TerminalSession exitWait({{"/?"}});
    ASSERT_TRUE(exitWait.waitForRow(10, "Press any key to exit..."));
    exitWait.send("\x1b\x03");
    ASSERT_TRUE(exitWait.waitForRow(12, "Hit any key to return to system"));
    hangUpAndExpectEnd(exitWait, "exit key wait");
  }
  {
    TerminalSession menu({{}, dir.path()});
    ASSERT_TRUE(menu.waitForRow(6, "?"));
    menu.send("abc");
    hangUpAndExpectEnd(menu, "line entry");
  }
}

TEST(Faults, TheFileReplacedAfterTheCheckIsNeverWritten) {
  for (const char* replacement : {"fifo", "link", "larger"}) {
    TempDirectory dir;
    const std::string before = driver('o');
    const std::string path = dir.write("CAR.DRV", before);
    const std::string elsewhere = dir.write("ELSEWH.ERE", driver('e'));
    const std::string kept = dir.path() + "/kept";
    TerminalSession session({{"car.drv"}, dir.path()});
    ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
    fs::create_hard_link(path, kept);  // the file that was checked, under another name
    fs::remove(path);
    if (std::string(replacement) == "fifo") mkfifo(path.c_str(), 0666);
    if (std::string(replacement) == "link") fs::create_symlink(elsewhere, path);
    if (std::string(replacement) == "larger") dir.write("CAR.DRV", std::string(4096, 'L'));
    session.send("3\r");
    ASSERT_TRUE(session.waitForRow(9, "Press any key to exit...")) << replacement;
    session.send(" ");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(dir.read("ELSEWH.ERE"), driver('e')) << replacement;
    if (std::string(replacement) == "larger") {
      EXPECT_EQ(dir.read("CAR.DRV"), std::string(4096, 'L'));
    }
    std::string written = dir.read("kept");
    EXPECT_NE(written, before) << "the checked file took the colours";
    expectOnlyColourBytesChanged(before, written);
  }
}

TEST(Faults, AFifoInTheFilesPlaceNeitherHangsNorOpens) {
  TempDirectory dir;
  mkfifo((dir.path() + "/PIPE.DRV").c_str(), 0666);
  TerminalSession session({{"pipe.drv"}, dir.path()});
  ASSERT_TRUE(session.waitForRow(4, "PIPE.DRV TurboLane driver file not found!")) << session.screenText();
}

TEST(Faults, ASparseFileOf4GiBPlus96IsInvalidAndUntouched) {
  TempDirectory dir;
  const std::string path = dir.path() + "/BIG.DRV";
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0666);
  ASSERT_EQ(ftruncate(fd, (off_t{4} << 30) + 96), 0);
  close(fd);
  TerminalSession session({{"big.drv"}, dir.path()});
  ASSERT_TRUE(session.waitForRow(4, "BIG.DRV does not appear to be a valid TurboLane driver file!")) << session.screenText();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(fs::file_size(path), (std::uintmax_t{4} << 30) + 96);
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_blocks, 0) << "nothing was written into it";
}

TEST(Faults, HostileNamesShowAsGlyphs) {
  TempDirectory dir;
  // Host names with controls are no short names: they stay out of the listing.
  for (const char* name : {"\x1b]0;owned\x07.drv", "a\x1b[6nb", "\x9b" "6n", "\x9d" "0;x"})
    dir.write(name, "x");
  dir.write("PLAIN.DRV", driver('p'));
  const std::string hostile = "\x1b]0;title\x07\x1b[6n\x9b\x9d\x01.drv";
  TerminalSession direct({{hostile}, dir.path()});
  ASSERT_TRUE(direct.waitForScreenText("TurboLane driver file not found!")) << direct.screenText();
  direct.settle();
  EXPECT_EQ(direct.row(4), "←]0;TITLE•←[6N¢¥☺.DRV TurboLane driver file not found!");
  EXPECT_TRUE(onlyOwnControls(direct.output()));

  TerminalSession typed({{}, dir.path()});
  ASSERT_TRUE(typed.waitForRow(6, "?"));
  typed.send("\x1b]0;x\x07\x1b[6n\x9b\xc2\x9b\x9d" "a");  // typed sequences and C1 bytes
  typed.settle();
  EXPECT_EQ(typed.row(6), "? 0;xa");  // what is no key is dropped whole
  typed.send("\x1b");
  typed.send("*.*\r");  // the listing flashes by; what reached the terminal is checked
  ASSERT_TRUE(typed.waitForScreenText("not found!"));
  EXPECT_TRUE(onlyOwnControls(typed.output()));

  const Transcript listing = runRedirected({{}, dir.path()}, "*.*\r");
  EXPECT_NE(listing.output.find("PLAIN   .DRV      \r\n"), std::string::npos) << listing.output;
  EXPECT_EQ(listing.output.find('\x1b'), std::string::npos);
}

TEST(Faults, RandomBytesOnRedirectedInput) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    TempDirectory dir;
    dir.write("CAR.DRV", driver('r'));
    dir.write("OTHER.TXT", "other");
    std::mt19937 random(seed);
    std::string input(1 + random() % 2000, '\0');
    for (char& c : input) c = static_cast<char>(random() % 4 ? random() % 256 : "\r\n\x1b\x08 ,\"*?.\\"[random() % 12]);
    const Transcript transcript = runRedirected({{}, dir.path()}, input);
    EXPECT_EQ(transcript.status, 0) << seed;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CAR.DRV", "OTHER.TXT"})) << seed;
    EXPECT_EQ(dir.read("CAR.DRV"), driver('r')) << seed;
  }
}

TEST(Faults, VeryLongCommandTailsAndLines) {
  TempDirectory dir;
  TerminalSession longTail({{std::string(20000, 'w')}, dir.path()});
  ASSERT_TRUE(longTail.waitForScreenText("TurboLane driver file not found!", 10000));
  longTail.send(" ");
  EXPECT_EQ(longTail.waitForExit(), 0);

  TerminalSession longLine(Launch({}, dir.path()).size(12, 40));
  ASSERT_TRUE(longLine.waitForScreenText("?"));
  longLine.send(std::string(5000, 'x'));
  longLine.resize(60, 200);
  longLine.send("\r");
  ASSERT_TRUE(longLine.waitForScreenText("TurboLane driver file not found!")) << longLine.screenText();
}

}  // namespace kromatik::e2e
