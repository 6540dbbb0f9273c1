/* The floor of a batch: for each file, what kromatik --apply must do at
   the least to be safe, in plain C: open, fstat, an exclusive lock, the
   seven bytes from 72 read in one, the file's line written out before the
   file (one write), the seven bytes written in one, close. With -s it only
   reads, under a shared lock, its lines kept in stdio's buffer as --show
   keeps them. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static const unsigned char primary[3] = {0x3c, 0x50, 0x00}, secondary[3] = {0x78, 0xa0, 0xaa};

int main(int argc, char** argv) {
  const int show = argc > 1 && strcmp(argv[1], "-s") == 0;
  int status = 0;
  for (int i = 1 + show; i < argc; ++i) {
    unsigned char run[7];
    struct stat st;
    const int fd = open(argv[i], (show ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 96 ||
        flock(fd, (show ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || pread(fd, run, 7, 72) != 7) {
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
