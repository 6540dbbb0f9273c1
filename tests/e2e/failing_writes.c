/* Preloaded into the program by the scripts' tests: makes its pwrite calls
   go wrong at a chosen moment, so a test can stop it exactly there.
   KROMATIK_TEST_PWRITE="N ACTION": at the Nth pwrite, ACTION is
     eio   this and every later pwrite fails with EIO, writing nothing;
     kill  the process is killed before the write;
     int, term, hup   that signal is sent to the process, then the write
           goes on;
     short this pwrite writes only its first three bytes and the next one
           fails with ENOSPC, as on a disk that fills in the middle; the
           ones after that write as asked.
   KROMATIK_TEST_WRITE="N": the Nth write to standard output fails with
   EIO, writing nothing; the others write as asked. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int calls;

/* Whether this call must fail; sends the signal first where one is asked.
   *cut is set where the call must write only part, *error where it fails
   otherwise than with EIO. */
static int goesWrong(size_t* cut, int* error) {
  const char* asked = getenv("KROMATIK_TEST_PWRITE");
  int at = 0;
  char action[8] = "";
  if (!asked || sscanf(asked, "%d %7s", &at, action) != 2) return 0;
  ++calls;
  if (strcmp(action, "eio") == 0) return calls >= at;
  if (strcmp(action, "short") == 0 && calls == at + 1) {
    *error = ENOSPC;
    return 1;
  }
  if (calls != at) return 0;
  if (strcmp(action, "short") == 0 && *cut > 3) *cut = 3;
  if (strcmp(action, "kill") == 0) raise(SIGKILL);
  if (strcmp(action, "int") == 0) raise(SIGINT);
  if (strcmp(action, "term") == 0) raise(SIGTERM);
  if (strcmp(action, "hup") == 0) raise(SIGHUP);
  return 0;
}

typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);

static ssize_t through(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  int error = EIO;
  if (goesWrong(&count, &error)) {
    errno = error;
    return -1;
  }
  PwriteFn real;
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(&real, &found, sizeof real); /* ISO C has no cast from an object pointer to a function's */
  return real(fd, bytes, count, offset);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return through("pwrite", fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return through("pwrite64", fd, bytes, count, offset);
}

typedef ssize_t (*WriteFn)(int, const void*, size_t);

static int writes;

ssize_t write(int fd, const void* bytes, size_t count) {
  const char* asked = getenv("KROMATIK_TEST_WRITE");
  if (fd == 1 && asked && ++writes == atoi(asked)) {
    errno = EIO;
    return -1;
  }
  WriteFn real;
  void* found = dlsym(RTLD_NEXT, "write");
  memcpy(&real, &found, sizeof real);
  return real(fd, bytes, count);
}
