#include "host/posix/posix_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "host/host_terminal.h"

namespace kromatik {

namespace {

// Signal handlers can reach only globals; these are the process's one set.
int wakePipe[2] = {-1, -1};
std::atomic<unsigned> raised{0};
std::atomic<int> endingSignal{0};  // the first signal that ends the program
std::atomic<bool> ending{false};   // a signal came that ends the program soon
int restoreFd = -1;
termios restoreSettings;
bool haveRestoreSettings = false;
char restoreBytes[128];

void raiseFlag(unsigned bit) {
  raised.fetch_or(bit);
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void onSignal(int sig) {
  switch (sig) {
    case SIGINT:
      ending = true;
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
    default: break;
  }
}

void onFatalSignal(int sig) {
  if (restoreFd >= 0) {
    if (haveRestoreSettings) tcsetattr(restoreFd, TCSAFLUSH, &restoreSettings);
    [[maybe_unused]] ssize_t n = write(restoreFd, restoreBytes, strlen(restoreBytes));
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void handle(int sig, void (*handler)(int), bool keepIgnored = false) {
  struct sigaction action {}, before {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking wait returns at once
  // A signal the parent had us ignore (nohup, say) stays ignored.
  if (sigaction(sig, &action, &before) == 0 && keepIgnored && before.sa_handler == SIG_IGN)
    sigaction(sig, &before, nullptr);
}

}  // namespace

void installSignalHandlers() {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int sig : {SIGINT, SIGTERM, SIGWINCH, SIGTSTP}) handle(sig, onSignal);
  handle(SIGHUP, onSignal, true);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP}) handle(sig, onFatalSignal);
  // Every other signal whose default ends the process: the terminal is
  // handed back first, then the signal takes its course.
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSTKFLT, SIGPWR})
    handle(sig, onFatalSignal, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, onFatalSignal, true);
  signal(SIGPIPE, SIG_IGN);  // a closed reader is a failed write
  signal(SIGXFSZ, SIG_IGN);  // past the file-size limit a write fails with EFBIG
  signal(SIGTTOU, SIG_IGN);
}

int signalWakeFd() { return wakePipe[0]; }

unsigned takeRaisedSignals() {
  if (raised.load() == 0) return 0;  // the common case costs no system call
  char drain[64];
  while (read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return raised.exchange(0);
}

bool endingSignalCame() { return ending.load(); }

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

void setEmergencyRestore(int fd, const termios* settings, const char* bytes) {
  haveRestoreSettings = false;
  if (settings) restoreSettings = *settings;
  haveRestoreSettings = settings != nullptr;
  strncpy(restoreBytes, bytes, sizeof restoreBytes - 1);
  restoreBytes[sizeof restoreBytes - 1] = '\0';
  restoreFd = fd;
}

}  // namespace kromatik
