/* Preloaded into the program by the terminal's tests: sends a signal at the
   first moment the terminal is raw, before the program has done anything
   else, so a test can hold it exactly there.
   KROMATIK_TEST_SIGNAL_WHEN_RAW=N: signal N right after the tcsetattr that
   turns line input off. */
#define _GNU_SOURCE
#include <dlfcn.h>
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
