// The scripts' command line's process on Windows: standard output through
// the C runtime's text mode (so lines end in CR LF), each call flushed and
// checked; Ctrl+C and Ctrl+Break only note that they came.
#pragma once

#include "host/batch_process.h"

namespace kromatik {

class WindowsBatchProcess final : public BatchProcess {
 public:
  WindowsBatchProcess();
  bool writeOut(std::string_view bytes, std::string& why) override;
  // A file on a disk is flushed to it; a console or a pipe keeps nothing.
  bool syncOut(std::string& why) override;
  std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) override;
  bool outputOpen(std::string& why) override;
  // The console shows no swatches; forced, the 256-colour cube.
  ColourDepth outputColours(bool forced) override { return forced ? ColourDepth::k256 : ColourDepth::kNone; }
  void writeErr(std::string_view bytes) override;
  // A console shows any character, and files and pipes get UTF-8.
  bool textIsUtf8() override { return true; }
  std::vector<std::string> namesMatching(std::string_view pattern) override;
  bool stopAsked() override;
  void endAsAsked() override;
};

}  // namespace kromatik
