// The scripts' command line at work: lists the schemes, shows and applies
// colours file by file, one failing file never stopping the others. Lines
// go to standard output, one failure a line to standard error. A file's
// line is out before the file is written: when it cannot be written, or a
// signal asks the batch to stop, no further file is touched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/scripts/batch_command.h"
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
  virtual void err(std::string_view text) = 0;
  // Whether standard output is open for writing at all; false with why.
  virtual bool outputOpen(std::string& why) = 0;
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

enum BatchStatus : int { kAllDone = 0, kSomeFailed = 1, kUsageError = 2 };

// The options of the command line and of the interactive program; the
// help switches as the platform's shell takes them typed.
std::string batchUsage(std::string_view helpSwitches);

// Runs the command; returns its exit status. --help prints the usage text,
// --version the version text.
int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view usageText,
             std::string_view versionText);

}  // namespace kromatik
