// Where a batch's words go: standard output and standard error, and the
// signals that stop a batch.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/terminal_traits.h"
#include "services/services.h"

namespace kromatik {

// Standard output and standard error, and the signals that stop a batch.
class BatchOutput {
 public:
  virtual ~BatchOutput() = default;
  // Standard output: out keeps the text, flush sends all that is kept;
  // either raises OutputFailure when standard output cannot take it.
  virtual void out(std::string_view text) = 0;
  virtual void flush() = 0;
  // Flushes, then makes what went out durable where standard output can
  // keep it (a file); raises OutputFailure where the host says it failed.
  virtual void sync() = 0;
  virtual void err(std::string_view text) = 0;
  // Whether standard output is open for writing at all; false with why.
  virtual bool outputOpen(std::string& why) = 0;
  // Whether the locale's character set is UTF-8 (see BatchProcess).
  virtual bool textIsUtf8() = 0;
  // The colours it shows swatches in (see BatchProcess::outputColours).
  virtual ColourDepth outputColours(bool forced) = 0;
  // A file, or standard input for "-", to be read a part at a time (see
  // BatchProcess::openInput).
  virtual std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) = 0;
  // Whether a signal asked the batch to stop; it stops between two files.
  virtual bool stopAsked() = 0;
};

struct OutputFailure {
  std::string reason;    // as the host says it
  bool stopped = false;  // a stop signal ended a wait for the reader: no failure to report
};

}  // namespace kromatik
