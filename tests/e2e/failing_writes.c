/* Preloaded into the program by the scripts' tests: makes its pwrite calls
   go wrong at a chosen moment, so a test can stop it exactly there.
   KROMATIK_TEST_PWRITE="N ACTION": at the Nth pwrite, ACTION is
     eio   this and every later pwrite fails with EIO, writing nothing;
     kill  the process is killed before the write;
     int, term, hup   that signal is sent to the process, then the write
           goes on;
     short this pwrite writes only its first three bytes and the next one
           fails with ENOSPC, as on a disk that fills in the middle; the
           ones after that write as asked;
     shortio  the same, failing with EIO, as a disk that breaks.
   KROMATIK_TEST_WRITE="N": the Nth write to standard output fails with
   EIO, writing nothing; the others write as asked.
   KROMATIK_TEST_FSTAT_OUT=1: fstat of standard output fails with EIO.
   KROMATIK_TEST_GETFD_IN=1: fcntl(0, F_GETFD) fails with EINVAL, as a
   descriptor that is open but cannot be asked.
   KROMATIK_TEST_NO_PROC=1: nothing under /proc can be opened, as on a
   system without it.
   KROMATIK_TEST_SYNC_OUT=1: a sync of standard output fails with EIO, as
   on a disk that cannot keep what was written. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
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
  const int shortened = strcmp(action, "short") == 0 || strcmp(action, "shortio") == 0;
  if (shortened && calls == at + 1) {
    *error = strcmp(action, "short") == 0 ? ENOSPC : EIO;
    return 1;
  }
  if (calls != at) return 0;
  if (shortened && *cut > 3) *cut = 3;
  if (strcmp(action, "kill") == 0) raise(SIGKILL);
  if (strcmp(action, "int") == 0) raise(SIGINT);
  if (strcmp(action, "term") == 0) raise(SIGTERM);
  if (strcmp(action, "hup") == 0) raise(SIGHUP);
  return 0;
}

/* The real function of that name, into a pointer of its type. ISO C has
   no cast from an object pointer to a function's. */
static void findReal(const char* name, void* into, size_t size) {
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(into, &found, size);
}

typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);

static ssize_t through(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  int error = EIO;
  if (goesWrong(&count, &error)) {
    errno = error;
    return -1;
  }
  PwriteFn real;
  findReal(name, &real, sizeof real);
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
  findReal("write", &real, sizeof real);
  return real(fd, bytes, count);
}

typedef int (*FstatFn)(int, struct stat*);

int fstat(int fd, struct stat* st) {
  if (fd == 1 && getenv("KROMATIK_TEST_FSTAT_OUT")) {
    errno = EIO;
    return -1;
  }
  FstatFn real;
  findReal("fstat", &real, sizeof real);
  return real(fd, st);
}

typedef int (*FcntlFn)(int, int, ...);

static int fcntlThrough(const char* name, int fd, int cmd, va_list rest) {
  if (fd == 0 && cmd == F_GETFD && getenv("KROMATIK_TEST_GETFD_IN")) {
    errno = EINVAL;
    return -1;
  }
  const long argument = va_arg(rest, long);  /* every command this program uses takes an int, a long or a pointer */
  FcntlFn real;
  findReal(name, &real, sizeof real);
  return real(fd, cmd, argument);
}

/* A function that takes more after two arguments, handed to its one
   wrapper with its own name. */
#define THROUGH_VARIADIC(name, through, First, first, Second, second) \
  int name(First first, Second second, ...) {                            \
    va_list rest;                                                        \
    va_start(rest, second);                                              \
    const int result = through(#name, first, second, rest);              \
    va_end(rest);                                                        \
    return result;                                                       \
  }

THROUGH_VARIADIC(fcntl, fcntlThrough, int, fd, int, cmd)
THROUGH_VARIADIC(fcntl64, fcntlThrough, int, fd, int, cmd)

typedef int (*OpenFn)(const char*, int, ...);

static int openThrough(const char* name, const char* path, int flags, va_list rest) {
  if (getenv("KROMATIK_TEST_NO_PROC") && strncmp(path, "/proc/", 6) == 0) {
    errno = ENOENT;
    return -1;
  }
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(rest, int) : 0;
  OpenFn real;
  findReal(name, &real, sizeof real);
  return real(path, flags, mode);
}

THROUGH_VARIADIC(open, openThrough, const char*, path, int, flags)
THROUGH_VARIADIC(open64, openThrough, const char*, path, int, flags)

typedef int (*SyncFn)(int);

static int syncThrough(const char* name, int fd) {
  if (fd == 1 && getenv("KROMATIK_TEST_SYNC_OUT")) {
    errno = EIO;
    return -1;
  }
  SyncFn real;
  findReal(name, &real, sizeof real);
  return real(fd);
}

int fdatasync(int fd) { return syncThrough("fdatasync", fd); }
int fsync(int fd) { return syncThrough("fsync", fd); }
