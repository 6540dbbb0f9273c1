// The scripts' command line's process on Windows: standard output through
// the C runtime's text mode (so lines end in CR LF), each call flushed and
// checked; Ctrl+C and Ctrl+Break only note that they came.
#pragma once

#include "host/batch_process.h"

namespace kromatik {

class WindowsBatchProcess final : public BatchProcess {
 public:
  WindowsBatchProcess();
  ~WindowsBatchProcess() override;
  bool writeOut(std::string_view bytes, std::string& why) override;
  // A file on a disk is flushed to it; a console or a pipe keeps nothing.
  bool syncOut(std::string& why) override;
  std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) override;
  bool outputOpen(std::string& why) override;
  // At a console, swatches where its virtual terminal processing can be
  // turned on (Windows 10 and later: it is, for the run, and the console's
  // mode is given back at every end), none where it cannot, even forced;
  // elsewhere the 256-colour cube where forced.
  ColourDepth outputColours(bool forced) override;
  void writeErr(std::string_view bytes) override;
  // A console shows any character, and files and pipes get UTF-8.
  bool textIsUtf8() override { return true; }
  std::vector<std::string> namesMatching(std::string_view pattern) override;
  bool stopAsked() override;
  void endAsAsked() override;

 private:
  void giveConsoleModeBack();
  unsigned long consoleModeBefore_ = 0;
  bool consoleModeChanged_ = false;
};

}  // namespace kromatik
