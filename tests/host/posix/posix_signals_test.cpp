// The signal flags and their wake-up pipe, in this process.
#include "host/posix/posix_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/host_terminal.h"

namespace kromatik {

namespace {

bool wakeReadable() {
  pollfd p{signalWakeFd(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// What a wait does when the pipe wakes it: empty the pipe, then take flags.
unsigned wakeAndTake() {
  if (wakeReadable()) drainSignalWake();
  return popRaisedSignals();
}

}  // namespace

// A signal may come between any two steps of a wait; whatever the order,
// the pipe never stays readable with no flag behind it, so no wait spins.
TEST(PosixSignals, NoOrderOfSignalsLeavesTheWakeUpWithoutAFlag) {
  installSignalHandlers();
  openSignalWake();
  installHeldSignalHandlers();
  wakeAndTake();
  // Between the drain and the take: the flag is taken now, its byte on the
  // next wake, which then finds nothing and leaves the pipe empty.
  raise(SIGWINCH);
  drainSignalWake();
  raise(SIGWINCH);
  EXPECT_EQ(popRaisedSignals(), unsigned{kEventResize});
  EXPECT_EQ(wakeAndTake(), 0u);
  EXPECT_FALSE(wakeReadable());
  // After the take: flag and byte both wait for the next wake.
  raise(SIGWINCH);
  EXPECT_EQ(wakeAndTake(), unsigned{kEventResize});
  raise(SIGWINCH);
  EXPECT_TRUE(wakeReadable());
  EXPECT_EQ(wakeAndTake(), unsigned{kEventResize});
  EXPECT_FALSE(wakeReadable());
}

// A break makes writes give up until the main line takes it; whether the
// program then ends is the main line's to say, so only markEnding keeps it.
TEST(PosixSignals, ABreakMakesWritesGiveUpOnlyUntilItIsTaken) {
  installSignalHandlers();
  openSignalWake();
  installHeldSignalHandlers();
  wakeAndTake();
  EXPECT_FALSE(endingSignalCame());
  raise(SIGINT);
  EXPECT_TRUE(endingSignalCame());
  EXPECT_EQ(wakeAndTake(), unsigned{kEventBreak});
  EXPECT_FALSE(endingSignalCame()) << "a break that only ends a pause must not leave writes giving up";
}

// The pause before the exit key wait is slept whole, signals or not.
TEST(PosixSignals, ASleepIsNotCutShortBySignals) {
  installSignalHandlers();
  installHeldSignalHandlers();  // a resize cuts a plain sleep short
  const auto start = std::chrono::steady_clock::now();
  const pthread_t sleeper = pthread_self();
  std::thread interrupter([sleeper] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pthread_kill(sleeper, SIGWINCH);
    }
  });
  sleepWhole(200);
  const auto slept = std::chrono::steady_clock::now() - start;
  interrupter.join();
  wakeAndTake();
  EXPECT_GE(slept, std::chrono::milliseconds(200));
}

}  // namespace kromatik

namespace kromatik {

// At the first wait the self-pipe is opened and the held signals are let
// in. A signal that came before the pipe raised its flag and wrote no
// byte; one held came nowhere yet. The first wait must still end at once,
// with both, not sleep until a key. Run in a process of its own, started
// afresh, as the pipe is opened once a process.
namespace {
void signalsBeforeTheFirstWait() {
  installSignalHandlers();
  if (signalWakeFd() >= 0) _exit(2);  // not before the first wait
  raise(SIGWINCH);  // held
  raise(SIGTERM);   // taken: a flag, no pipe for its byte
  openSignalWake();
  pollfd p{signalWakeFd(), POLLIN, 0};
  if (poll(&p, 1, 5000) != 1) _exit(3);
  installHeldSignalHandlers();
  drainSignalWake();
  if (popRaisedSignals() != (kEventResize | kEventEnd)) _exit(4);
  raise(SIGWINCH);  // the next one writes its own byte
  if (poll(&p, 1, 5000) != 1) _exit(5);
  _exit(0);
}
}  // namespace

TEST(PosixSignalsDeathTest, SignalsBeforeTheFirstWaitEndItAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2: opened too early; 3: the wait slept; 4: a signal lost; 5: no byte after.
  EXPECT_EXIT(signalsBeforeTheFirstWait(), testing::ExitedWithCode(0), "");
}

// A fatal signal writes the whole emergency restore, however long the
// terminal's entry and its answers make it, and the one last armed.
TEST(PosixSignals, AFatalSignalWritesTheWholeRestore) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::string restore;
  for (int i = 0; i < 60; ++i) restore += "\x1b]12;rgb:ffff/ffff/ffff\x07";  // 1,500 bytes
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    installSignalHandlers();
    setEmergencyRestore(out[1], nullptr, "an earlier restore");
    setEmergencyRestore(out[1], nullptr, restore.c_str());
    raise(SIGQUIT);
    _exit(0);
  }
  close(out[1]);
  std::string written;
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) written.append(chunk, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
  EXPECT_EQ(written, restore);
}

}  // namespace kromatik
