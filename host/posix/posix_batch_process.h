// The scripts' command line's process on POSIX: standard output by write,
// each call wholly out or a reason; the stop signals of posix_signals,
// which end a wait for a pipe or a terminal at once.
#pragma once

#include "host/batch_process.h"

namespace kromatik {

class PosixBatchProcess final : public BatchProcess {
 public:
  // outputClosed: descriptor 1 was closed when the program started (and
  // now holds /dev/null).
  explicit PosixBatchProcess(bool outputClosed);
  bool writeOut(std::string_view bytes, std::string& why) override;
  bool syncOut(std::string& why) override;
  bool outputOpen(std::string& why) override;
  ColourDepth outputColours(bool forced) override;
  std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) override;
  void writeErr(std::string_view bytes) override;
  bool textIsUtf8() override;
  // The shell expands patterns; a name is the name as given.
  std::vector<std::string> namesMatching(std::string_view pattern) override { return {std::string(pattern)}; }
  bool stopAsked() override;
  void endAsAsked() override;

 private:
  std::string closedWhy_;  // why standard output cannot be written at all, if it cannot
  int out_, err_;          // where standard output's and standard error's bytes go
  bool durable_ = false;   // standard output is a file, which a sync makes durable
  bool folderToSync_ = false;  // and a new one, whose folder's entry is synced once
};

}  // namespace kromatik
