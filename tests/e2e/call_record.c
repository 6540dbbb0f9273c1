/* Preloaded into the program by the write-ahead tests: records, in the
   order they happen, each write to standard output (as the count of bytes
   out so far), each sync of it and each pwrite with the file it went to,
   into the file KROMATIK_TEST_RECORD names. A crash may stop the program
   between any two of these calls, so from the record a test can tell what
   a power cut at any point would leave on the disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static long long out; /* bytes written to standard output */

static void record(const char* text) {
  const char* path = getenv("KROMATIK_TEST_RECORD");
  if (!path) return;
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, text, strlen(text));
  syscall(SYS_close, fd);
}

static void* real(const char* name) { return dlsym(RTLD_NEXT, name); }

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef int (*SyncFn)(int);

ssize_t write(int fd, const void* bytes, size_t count) {
  WriteFn next;
  void* found = real("write");
  memcpy(&next, &found, sizeof next);
  const ssize_t n = next(fd, bytes, count);
  if (fd == 1 && n > 0) {
    char line[64];
    out += n;
    snprintf(line, sizeof line, "out %lld\n", out);
    record(line);
  }
  return n;
}

static int synced(const char* name, int fd) {
  SyncFn next;
  void* found = real(name);
  memcpy(&next, &found, sizeof next);
  const int result = next(fd);
  if (fd == 1 && result == 0) {
    char line[64];
    snprintf(line, sizeof line, "sync %lld\n", out);
    record(line);
  }
  return result;
}

int fdatasync(int fd) { return synced("fdatasync", fd); }
int fsync(int fd) { return synced("fsync", fd); }

static ssize_t through(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  char link[64], path[4096] = "", line[4200];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n > 0) path[n] = '\0';
  const char* base = strrchr(path, '/');
  snprintf(line, sizeof line, "pwrite %s\n", base ? base + 1 : path);
  record(line);
  PwriteFn next;
  void* found = real(name);
  memcpy(&next, &found, sizeof next);
  return next(fd, bytes, count, offset);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) { return through("pwrite", fd, bytes, count, offset); }
ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return through("pwrite64", fd, bytes, count, offset);
}
