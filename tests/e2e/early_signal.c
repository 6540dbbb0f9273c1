/* Preloaded into the program by the terminal's tests: sends a signal at the
   first moment the terminal is raw, before the program has done anything
   else, so a test can hold it exactly there.
   KROMATIK_TEST_SIGNAL_WHEN_RAW=N: signal N right after the tcsetattr that
   turns line input off.
   KROMATIK_TEST_SIGNAL_AT_TTY=N: signal N right after the program first
   opens /dev/tty. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>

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
