// A file, or standard input, read a part at a time, so that a list of any
// length is never held whole.
#pragma once

#include <cstddef>
#include <string>

namespace kromatik {

class InputStream {
 public:
  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  virtual ~InputStream() = default;
  // Reads up to room bytes into `into`: how many came, 0 at the end, -1
  // with the host's words for why when it cannot be read or a stop signal
  // ended the wait for more.
  virtual long read(char* into, std::size_t room, std::string& why) = 0;
};

}  // namespace kromatik
