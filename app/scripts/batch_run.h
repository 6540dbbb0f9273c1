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
#include "app/scripts/batch_output.h"
#include "services/services.h"

namespace kromatik {

enum BatchStatus : int { kAllDone = 0, kSomeFailed = 1, kUsageError = 2 };

// The options of the command line and of the interactive program; the
// help switches as the platform's shell takes them typed.
std::string batchUsage(std::string_view helpSwitches);

// Runs the command; returns its exit status. --help prints the usage text,
// --version the version text.
int runBatch(const BatchCommand& command, DriverFiles& files, BatchOutput& output, std::string_view usageText,
             std::string_view versionText);

}  // namespace kromatik
