/* Preloaded into the program by the terminal's tests: sends a signal at the
   first moment the terminal is raw, before the program has done anything
   else, so a test can hold it exactly there.
   KROMATIK_TEST_SIGNAL_WHEN_RAW=N: signal N right after the tcsetattr that
   turns line input off.
   KROMATIK_TEST_SIGNAL_AT_TTY=N: signal N right after the program first
   opens /dev/tty.
   KROMATIK_TEST_OVERFLOW_AT_KEY=C: the key C read from a terminal (a read
   that begins with it, not a terminal's answer) overflows the stack, as a deep call on a small stack does: the fault
   comes with no stack left to handle it on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

typedef int (*TcsetattrFn)(int, int, const struct termios*);

int tcsetattr(int fd, int when, const struct termios* settings) {
  static int sent;
  TcsetattrFn real;
  void* found = dlsym(RTLD_NEXT, "tcsetattr");
  memcpy(&real, &found, sizeof real); /* ISO C has no cast from an object pointer to a function's */
  const int result = real(fd, when, settings);
  const char* asked = getenv("KROMATIK_TEST_SIGNAL_WHEN_RAW");
  if (result == 0 && asked && !sent && !(settings->c_lflag & ICANON)) {
    sent = 1;
    raise(atoi(asked));
  }
  return result;
}

typedef int (*OpenFn)(const char*, int, ...);

static int opened(const char* name, const char* path, int flags, mode_t mode) {
  static int sent;
  OpenFn real;
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(&real, &found, sizeof real);
  const int fd = real(path, flags, mode);
  const char* asked = getenv("KROMATIK_TEST_SIGNAL_AT_TTY");
  if (fd >= 0 && asked && !sent && strcmp(path, "/dev/tty") == 0) {
    sent = 1;
    raise(atoi(asked));
  }
  return fd;
}

int open(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;
  va_end(more);
  return opened("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;
  va_end(more);
  return opened("open64", path, flags, mode);
}

/* Calls itself until the stack is gone; the volatile buffer keeps each
   frame, so no compiler makes it a loop. */
static int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = (char)depth;
  if (depth == 1 << 30) return 0; /* far past any stack: only a bound for the compiler */
  return deeper(depth + 1) + frame[0];
}

typedef ssize_t (*ReadFn)(int, void*, size_t);

ssize_t read(int fd, void* into, size_t room) {
  ReadFn real;
  void* found = dlsym(RTLD_NEXT, "read");
  memcpy(&real, &found, sizeof real);
  const ssize_t n = real(fd, into, room);
  const char* key = getenv("KROMATIK_TEST_OVERFLOW_AT_KEY");
  if (n > 0 && key && *(const char*)into == *key && isatty(fd)) return deeper(0);
  return n;
}
