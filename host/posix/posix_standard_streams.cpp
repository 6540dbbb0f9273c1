#include "host/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace kromatik {

unsigned openClosedStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    closed |= 1u << fd;
    // open takes the lowest free descriptor, which is this one.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

}  // namespace kromatik
