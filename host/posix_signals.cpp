/*
 * Turns signals into bits for the program to collect, and restores the terminal before a fatal
 * signal kills it. Ordinary handlers set a bit and write to a pipe, so a poll on its read end
 * wakes. Fatal ones use what setEmergencyRestore last stored; a negative descriptor disarms them.
 */
#include "host/posix_signals.h"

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
int restoreFd = -1;
termios restoreSettings;
bool haveRestoreSettings = false;
char restoreBytes[64];

void raiseFlag(unsigned bit) {
  // The bit goes in before the byte, so whoever wakes finds it.
  raised.fetch_or(bit);
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void onSignal(int sig) {
  switch (sig) {
    case SIGINT: case SIGTERM: raiseFlag(kSignalBreak); break;
    case SIGHUP: raiseFlag(kSignalHangup); break;
    case SIGWINCH: raiseFlag(kSignalResize); break;
    case SIGTSTP: raiseFlag(kSignalStop); break;
    default: break;
  }
}

void onFatalSignal(int sig) {
  if (restoreFd >= 0) {
    if (haveRestoreSettings) tcsetattr(restoreFd, TCSAFLUSH, &restoreSettings);
    [[maybe_unused]] ssize_t n = write(restoreFd, restoreBytes, strlen(restoreBytes));
  }
  signal(sig, SIG_DFL);
  // The signal is blocked while its handler runs, so this one stays pending and kills the process
  // on return.
  raise(sig);
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking wait returns at once
  sigaction(sig, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      // Without O_NONBLOCK the drain loop would hang on an empty pipe, and a handler on a full
      // one.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP}) handle(sig, onSignal);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) handle(sig, onFatalSignal);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
}

int signalWakeFd() { return wakePipe[0]; }

unsigned takeRaisedSignals() {
  if (raised.load() == 0) return 0;  // the common case costs no system call
  char drain[64];
  // Emptied before the exchange: a signal landing between costs one spare wake, while the reverse
  // order could leave a bit set with no byte to wake for it.
  while (read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  return raised.exchange(0);
}

void setEmergencyRestore(int fd, const termios* settings, const char* bytes) {
  haveRestoreSettings = false;
  if (settings) restoreSettings = *settings;
  haveRestoreSettings = settings != nullptr;
  // Keeps at most 63 bytes; strncpy adds no terminator when it cuts.
  strncpy(restoreBytes, bytes, sizeof restoreBytes - 1);
  restoreBytes[sizeof restoreBytes - 1] = '\0';
  restoreFd = fd;
}

}  // namespace kromatik
