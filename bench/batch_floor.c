/* The floor of a batch: for each file, the safe calls kromatik --apply
   makes, in plain C: a path descriptor and its fstat (a regular file, a
   write bit), the reopen through /proc, both locks, the fstat that checks
   the inode and measures, the seven bytes from 72 read in one, the file's
   line written out before the file (one write), the seven bytes written in
   one, both closes. With -s it only reads, under shared locks, its lines
   kept in stdio's buffer as --show keeps them. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static const unsigned char primary[3] = {0x3c, 0x50, 0x00}, secondary[3] = {0x78, 0xa0, 0xaa};

/* The file opened, locked and checked as the program does; -1 if refused. */
static int openChecked(const char* path, int show) {
  struct stat named, reached;
  const int pathFd = open(path, O_PATH | O_CLOEXEC);
  if (pathFd < 0) return -1;
  int fd = -1;
  if (fstat(pathFd, &named) == 0 && S_ISREG(named.st_mode) && (show || (named.st_mode & 0222))) {
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", pathFd);
    fd = open(self, (show ? O_RDONLY : O_RDWR) | O_NOCTTY | O_CLOEXEC);
  }
  close(pathFd);
  if (fd < 0) return -1;
  struct flock whole = {0};
  whole.l_type = show ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (flock(fd, (show ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || fcntl(fd, F_OFD_SETLK, &whole) != 0 ||
      fstat(fd, &reached) != 0 || reached.st_ino != named.st_ino || reached.st_size != 96) {
    close(fd);
    return -1;
  }
  return fd;
}

int main(int argc, char** argv) {
  const int show = argc > 1 && strcmp(argv[1], "-s") == 0;
  int status = 0;
  for (int i = 1 + show; i < argc; ++i) {
    unsigned char run[7];
    const int fd = openChecked(argv[i], show);
    if (fd < 0 || pread(fd, run, 7, 72) != 7) {
      fprintf(stderr, "%s: refused\n", argv[i]);
      status = 1;
    } else if (show) {
      printf("%s  #%02X%02X%02X  #%02X%02X%02X  -\n", argv[i], run[2], run[1], run[0], run[6], run[5], run[4]);
    } else {
      char line[4200];
      const int n = snprintf(line, sizeof line, "%s  #%02X%02X%02X/#%02X%02X%02X -> #00503C/#AAA078\n", argv[i], run[2],
                             run[1], run[0], run[6], run[5], run[4]);
      memcpy(run, primary, 3);
      memcpy(run + 4, secondary, 3);
      if (n < 0 || write(1, line, (size_t)n) != n || pwrite(fd, run, 7, 72) != 7) {
        fprintf(stderr, "%s: not written\n", argv[i]);
        status = 1;
      }
    }
    if (fd >= 0) close(fd);
  }
  return status;
}
