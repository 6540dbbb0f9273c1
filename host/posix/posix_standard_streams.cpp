#include "host/posix/posix_standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kromatik {

unsigned openClosedStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF says it is closed; any other failure leaves it as it is.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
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
