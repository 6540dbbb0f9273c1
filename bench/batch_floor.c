/* The floor of a batch: for each file, what kromatik --apply must do at
   the least, in plain C: open, fstat, the two 3-byte colours read and
   written in place, close, one line of output. With -s it only reads, as
   --show does. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const unsigned char primary[3] = {0x3c, 0x50, 0x00}, secondary[3] = {0x78, 0xa0, 0xaa};

int main(int argc, char** argv) {
  const int show = argc > 1 && strcmp(argv[1], "-s") == 0;
  int status = 0;
  for (int i = 1 + show; i < argc; ++i) {
    unsigned char before[6];
    struct stat st;
    const int fd = open(argv[i], O_RDWR | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 96 ||
        pread(fd, before, 3, 72) != 3 || pread(fd, before + 3, 3, 76) != 3 ||
        (!show && (pwrite(fd, primary, 3, 72) != 3 || pwrite(fd, secondary, 3, 76) != 3))) {
      fprintf(stderr, "%s: refused\n", argv[i]);
      status = 1;
    } else {
      printf("%s  #%02X%02X%02X/#%02X%02X%02X -> #00503C/#AAA078\n", argv[i], before[2], before[1], before[0], before[5],
             before[4], before[3]);
    }
    if (fd >= 0) close(fd);
  }
  return status;
}
