/* A second start-up clock, built apart from the benchmark's terminal
   emulator, to check its figures: plain C around a pseudo-terminal and
   nothing that answers the program. The child stamps the clock just before
   execve; the parent stops the clock at the read that brings the screen's
   last byte, the count of which it learnt from one quiet run first. The
   floor is given the program's exact bytes (FLOOR_SCREEN) and the same
   arguments, and the two are run in interleaved rounds; a ratio is the
   median of the rounds' ratios.

   usage: outside_startup ROUNDS DIRECTORY FLOOR PROGRAM [ARGUMENT...] */
#define _GNU_SOURCE
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static volatile long long* exec_stamp;

/* Starts argv under a new pty of 80x25 in directory; returns the master. */
static int start(char** argv, const char* directory, const char* screen, pid_t* child) {
  struct winsize size = {25, 80, 0, 0};
  int master, slave;
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) exit(2);
  *child = fork();
  if (*child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    if (chdir(directory) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    if (screen != NULL) setenv("FLOOR_SCREEN", screen, 1);
    *exec_stamp = now_ns();
    execv(argv[0], argv);
    _exit(127);
  }
  close(slave);
  return master;
}

/* Minor page faults so far: what paging the binary in costs. */
static long faults_of(pid_t child) {
  char path[64], text[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)child);
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  const size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = '\0';
  const char* field = strrchr(text, ')');
  long value = 0;
  for (int i = 3; field != NULL && i <= 10; ++i) field = strchr(field + 1, ' ');
  if (field != NULL) value = atol(field + 1);
  return value;
}

static void stop(int master, pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  close(master);
}

/* The bytes of the first screen: all that comes until 300 ms of quiet. */
static char* first_screen(char** argv, const char* directory, size_t* length) {
  static char bytes[65536];
  pid_t child;
  const int master = start(argv, directory, NULL, &child);
  struct pollfd p = {master, POLLIN, 0};
  *length = 0;
  while (poll(&p, 1, 300) > 0) {
    const ssize_t n = read(master, bytes + *length, sizeof bytes - 1 - *length);
    if (n <= 0) break;
    *length += (size_t)n;
  }
  bytes[*length] = '\0';
  stop(master, child);
  return bytes;
}

/* Milliseconds from the exec to the read that brings byte number length. */
static double timed(char** argv, const char* directory, const char* screen, size_t length, double* faults) {
  static char buffer[65536];
  pid_t child;
  const int master = start(argv, directory, screen, &child);
  size_t seen = 0;
  long long end = 0;
  while (seen < length) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    end = now_ns();
    if (n <= 0) break;
    seen += (size_t)n;
  }
  const double ms = seen < length ? -1 : (double)(end - *exec_stamp) / 1e6;
  *faults = (double)faults_of(child);
  stop(master, child);
  return ms;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  return values[count / 2];
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: outside_startup ROUNDS DIRECTORY FLOOR PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  /* Absolute, as both run in the directory. */
  static char floor_path[PATH_MAX], own_path[PATH_MAX];
  if (realpath(argv[3], floor_path) == NULL || realpath(argv[4], own_path) == NULL) {
    fprintf(stderr, "outside_startup: %s or %s is not there\n", argv[3], argv[4]);
    return 2;
  }
  argv[3] = floor_path;
  argv[4] = own_path;
  const int rounds = atoi(argv[1]);
  const char* directory = argv[2];
  char** own = argv + 4;
  char** floor = argv + 3; /* the floor, then the program's own arguments */
  char* floor_argv[64];
  int count = 0;
  floor_argv[count++] = floor[0];
  for (char** a = own + 1; *a != NULL && count < 63; ++a) floor_argv[count++] = *a;
  floor_argv[count] = NULL;
  exec_stamp = mmap(NULL, sizeof *exec_stamp, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (rounds <= 0 || exec_stamp == MAP_FAILED) return 2;

  size_t length;
  const char* screen = first_screen(own, directory, &length);
  double* own_ms = calloc((size_t)rounds, sizeof(double));
  double* floor_ms = calloc((size_t)rounds, sizeof(double));
  double* ratios = calloc((size_t)rounds, sizeof(double));
  double* own_faults = calloc((size_t)rounds, sizeof(double));
  double* floor_faults = calloc((size_t)rounds, sizeof(double));
  int done = 0;
  for (int round = 0; round < rounds; ++round) {
    /* Each goes first every other round: a start is quicker right after
       one that did the same work. */
    double of, ff, o, f;
    if (round % 2 == 0) {
      o = timed(own, directory, NULL, length, &of);
      f = timed(floor_argv, directory, screen, length, &ff);
    } else {
      f = timed(floor_argv, directory, screen, length, &ff);
      o = timed(own, directory, NULL, length, &of);
    }
    if (o <= 0 || f <= 0) continue;
    own_ms[done] = o;
    floor_ms[done] = f;
    ratios[done] = o / f;
    own_faults[done] = of;
    floor_faults[done] = ff;
    ++done;
  }
  if (done == 0) {
    fprintf(stderr, "outside_startup: no round saw the whole screen of %zu bytes\n", length);
    return 1;
  }
  printf("%s: %zu bytes, %d rounds: program %.3f ms, floor %.3f ms, ratio %.3f; minor faults %.0f and %.0f\n",
         own[0], length, done, median(own_ms, done), median(floor_ms, done), median(ratios, done),
         median(own_faults, done), median(floor_faults, done));
  return 0;
}
