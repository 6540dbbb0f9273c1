#include "host/posix/posix_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "host/host_terminal.h"

namespace kromatik {

namespace {

constexpr int kFatalWriteWaitMs = 100;

// Signal handlers can reach only globals; these are the process's one set.
int wakeRead = -1;
std::atomic<int> wakeWrite{-1};  // opened after the handlers are in, at the first wait
std::atomic<unsigned> raised{0};
std::atomic<int> endingSignal{0};  // the first signal that ends the program
std::atomic<bool> ending{false};   // a signal came that ends the program soon
std::atomic<bool> breakPending{false};  // a break the main line has not taken yet
std::atomic<bool> continued{false};     // continued after a stop the program did not ask for
// What a fatal signal restores. Two of them: an update fills the one not
// in use and then makes it the one in use, so a handler that interrupts
// the update finds a whole restore, the old or the new; the bytes are as
// long as the terminal's entry and its answers make them. Nothing here has
// a destructor: a fatal signal may come as the process ends, after the
// globals' destructors have run, and there is nothing to set up before
// main either.
struct EmergencyRestore {
  int fd = -1;
  int ownFd = -1;  // a non-blocking description of fd's terminal, opened beforehand
  bool haveSettings = false;
  termios settings{};
  char* bytes = nullptr;  // its own, from new[]; kept for the next update
  std::size_t length = 0, capacity = 0;
};
EmergencyRestore restores[2];
std::atomic<int> restoreInUse{0};

// Ends the main line's wait: a byte on the self-pipe, once there is one.
void wakeMainLine() {
  const int fd = wakeWrite.load();
  if (fd < 0) return;
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  errno = saved;
}

void raiseFlag(unsigned bit) {
  raised.fetch_or(bit);
  wakeMainLine();
}

void onSignal(int sig) {
  switch (sig) {
    case SIGINT:
      // A break may only end a pause; whether it ends the program is for
      // the main line to say. Until it has taken it, no write blocks.
      breakPending = true;
      raiseFlag(kEventBreak);
      break;
    case SIGTERM: case SIGHUP: {
      int none = 0;
      endingSignal.compare_exchange_strong(none, sig);
      ending = true;
      raiseFlag(kEventEnd);
      break;
    }
    case SIGWINCH: raiseFlag(kEventResize); break;
    case SIGTSTP: raiseFlag(kEventStop); break;
    case SIGCONT:
      continued = true;
      raiseFlag(kEventResize);  // what the terminal shows is unknown now
      break;
    default: break;
  }
}

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Writes the restore bytes on a non-blocking description of the terminal of
// its own (the shared one stays as the shell has it), for 100 ms at most: a
// terminal that does not drain must not keep a dying process alive. It was
// opened beforehand: nothing is looked up by name now.
void writeRestoreBytes(const EmergencyRestore& restore) {
  const int fd = restore.ownFd >= 0 ? restore.ownFd : restore.fd;
  const char* bytes = restore.bytes;
  std::size_t left = restore.length;
  const long long deadline = monotonicMs() + kFatalWriteWaitMs;
  while (left > 0) {
    const long long wait = deadline - monotonicMs();
    pollfd p{fd, POLLOUT, 0};
    if (wait <= 0 || poll(&p, 1, static_cast<int>(wait)) <= 0 || !(p.revents & POLLOUT)) break;
    const ssize_t n = write(fd, bytes, left);
    if (n > 0) {
      bytes += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    }
  }
}

// The controlling terminal opened anew, non-blocking, when it is the
// terminal fd is on; else nothing. It is told by the session the terminal
// belongs to: a stat of /dev/tty names /dev/tty itself, never the terminal
// behind it.
int ownDescriptionOf(int fd) {
  if (fd < 0 || !isatty(fd)) return -1;
  const pid_t session = tcgetsid(fd);
  if (session < 0 || session != getsid(0)) return -1;
  const int opened = open("/dev/tty", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return -1;
  if (tcgetsid(opened) == session) return opened;
  close(opened);
  return -1;
}

// Whether the restore's own description may be opened now: the first
// screen does not wait for it.
bool descriptionsOpen = false;

void onFatalSignal(int sig) {
  const EmergencyRestore& restore = restores[restoreInUse.load()];
  if (restore.fd >= 0) {
    const int saved = errno;
    // At once, not after the output drains: it may never drain.
    if (restore.haveSettings) tcsetattr(restore.fd, TCSANOW, &restore.settings);
    writeRestoreBytes(restore);
    errno = saved;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void onBatchSignal(int sig) {
  int none = 0;
  endingSignal.compare_exchange_strong(none, sig);
  wakeMainLine();  // a wait for input or output ends
}

// The rarer signals whose default ends the process.
sigset_t rareSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSTKFLT, SIGPWR}) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

// The signals whose handlers wait for the first screen: those and the ones
// the first screen can do without, a resize, a stop and a continue (taken
// when the hold ends), a closed reader, the file-size limit and output from
// the background (a held one fails the write or lets it through, as an
// ignored one does).
sigset_t heldSignals() {
  sigset_t set = rareSignals();
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGXFSZ, SIGTTOU}) sigaddset(&set, sig);
  return set;
}

void handle(int sig, void (*handler)(int), bool keepIgnored = false, int flags = 0) {
  struct sigaction action {}, before {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no restart by default: a blocking wait returns at once
  // A signal the parent had us ignore (nohup, say) stays ignored.
  if (sigaction(sig, &action, &before) == 0 && keepIgnored && before.sa_handler == SIG_IGN)
    sigaction(sig, &before, nullptr);
}

}  // namespace

void openSignalWake() {
  int ends[2];
  if (wakeRead >= 0 || pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  wakeRead = ends[0];
  wakeWrite.store(ends[1]);
  // A handler that ran before the store raised its flag and wrote nothing:
  // the byte is written for it, so that the wait ahead ends at once. One
  // that runs after it writes its own.
  if (raised.load() != 0 || endingSignal.load() != 0) wakeMainLine();
}

// A stack of its own for the fatal handlers: a fault from an overflowed
// stack leaves none to run them on, and the terminal would stay raw.
void giveFatalHandlersAStack() {
  static constexpr std::size_t kSize = 64 * 1024;
  alignas(64) static char stack[kSize];
  stack_t own{};
  own.ss_sp = stack;
  own.ss_size = kSize;
  sigaltstack(&own, nullptr);
}

void installSignalHandlers() {
  // The others are held until their handlers are in: one that comes while
  // the terminal is raw and no handler is there could end the process with
  // the terminal left raw. These are not: a break, a terminate, a hang-up
  // or a quit must end even a write that blocks, and a fault cannot wait.
  // Until the pipe is opened (openSignalWake) a signal raises its flag only.
  const sigset_t held = heldSignals();
  sigprocmask(SIG_BLOCK, &held, nullptr);
  for (int sig : {SIGINT, SIGTERM}) handle(sig, onSignal);
  handle(SIGHUP, onSignal, true);
  giveFatalHandlersAStack();
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP}) handle(sig, onFatalSignal, false, SA_ONSTACK);
}

void installHeldSignalHandlers() {
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) handle(sig, onSignal);
  signal(SIGPIPE, SIG_IGN);  // a closed reader is a failed write
  signal(SIGXFSZ, SIG_IGN);  // past the file-size limit a write fails with EFBIG
  signal(SIGTTOU, SIG_IGN);
  // Every other signal whose default ends the process: the terminal is
  // handed back first, then the signal takes its course.
  const sigset_t rare = rareSignals();
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&rare, sig) == 1) handle(sig, onFatalSignal, true);
  // One that came while they were held is taken now; a closed reader's or
  // the limit's, ignored now, is dropped.
  const sigset_t held = heldSignals();
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void installBatchSignals() {
  openSignalWake();
  // Not restarted: a write that waits for a reader on a descriptor that
  // blocks (where there is no /proc to open one that does not) returns, and
  // the stop is seen; one that waits in poll is ended by the self-pipe.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) handle(sig, onBatchSignal, true);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool stopSignalCame() { return endingSignal.load(std::memory_order_relaxed) != 0; }

int signalWakeFd() { return wakeRead; }

void drainSignalWake() {
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
}

unsigned popRaisedSignals() {
  // The pipe is emptied before the flags are read (drainSignalWake, when
  // the wait saw it readable): a signal in between leaves its flag and its
  // byte both, so the next wait wakes and finds it. No order of signals can
  // leave a byte without a flag to wake a wait for nothing, for ever.
  if (raised.load(std::memory_order_relaxed) == 0) return 0;  // the common case: no locked instruction
  const unsigned events = raised.exchange(0);
  if (events & kEventBreak) breakPending = false;
  return events;
}

bool popContinued() { return continued.load(std::memory_order_relaxed) && continued.exchange(false); }

void markEnding() { ending = true; }

bool endingSignalCame() { return ending.load() || breakPending.load(); }

void endAsSignalled() {
  const int sig = endingSignal.load();
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void sleepWhole(int ms) {
  timespec left{ms / 1000, (ms % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

namespace {

// Fills the restore not in use and makes it the one in use, so that a
// handler that interrupts finds a whole restore, the old or the new; the
// old one's own description is closed unless the new one keeps it.
void publishRestore(int fd, int ownFd, const termios* settings, std::string_view bytes) {
  const int inUse = restoreInUse.load();
  EmergencyRestore& old = restores[inUse];
  EmergencyRestore& next = restores[1 - inUse];
  next.fd = fd;
  next.ownFd = ownFd;
  next.haveSettings = settings != nullptr;
  if (settings) next.settings = *settings;
  if (bytes.size() > next.capacity) {  // not in use: no handler reads it
    char* grown = new char[bytes.size()];
    delete[] next.bytes;
    next.bytes = grown;
    next.capacity = bytes.size();
  }
  std::copy(bytes.begin(), bytes.end(), next.bytes);
  next.length = bytes.size();
  restoreInUse.store(1 - inUse);
  if (old.ownFd >= 0 && old.ownFd != ownFd) close(old.ownFd);
  old.fd = old.ownFd = -1;
}

}  // namespace

void setEmergencyRestore(int fd, const termios* settings, const char* bytes) {
  const EmergencyRestore& old = restores[restoreInUse.load()];
  // The terminal opened anew only for a new descriptor, and before it is in use.
  publishRestore(fd, fd == old.fd ? old.ownFd : descriptionsOpen ? ownDescriptionOf(fd) : -1, settings, bytes);
}

void openEmergencyDescription() {
  descriptionsOpen = true;
  // The restore in force again, with the description; its settings and
  // bytes are copied before it goes out of use.
  const EmergencyRestore& current = restores[restoreInUse.load()];
  if (current.fd >= 0 && current.ownFd < 0)
    publishRestore(current.fd, ownDescriptionOf(current.fd), current.haveSettings ? &current.settings : nullptr,
                   {current.bytes, current.length});
}

}  // namespace kromatik
