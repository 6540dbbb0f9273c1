// The scripts' command line at work: lists the schemes, shows and applies
// colours file by file, one failing file never stopping the others. Lines
// go to standard output, one failure a line to standard error.
#pragma once

#include <string>
#include <string_view>

#include "app/batch_command.h"
#include "services/services.h"

namespace kromatik {

class BatchOutput {
 public:
  virtual ~BatchOutput() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};

enum BatchStatus : int { kAllDone = 0, kSomeFailed = 1, kUsageError = 2 };

// The options of the command line and of the interactive program.
std::string batchUsage();

// Runs the command; returns its exit status.
int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view versionText);

}  // namespace kromatik
