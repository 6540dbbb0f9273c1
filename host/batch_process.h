// What the scripts' command line needs of the process besides files: its
// standard streams, written through at once, where a failing write is a
// reason to stop and never a signal that ends the process; and the signals
// that ask a batch to stop, which it takes between two files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/terminal_traits.h"
#include "host/input_stream.h"

namespace kromatik {

class BatchProcess {
 public:
  BatchProcess() = default;
  BatchProcess(const BatchProcess&) = delete;
  BatchProcess& operator=(const BatchProcess&) = delete;
  virtual ~BatchProcess() = default;

  // Writes all the bytes to standard output; false, with the host's words
  // for why, when it cannot (a full disk, a closed pipe, a size limit).
  virtual bool writeOut(std::string_view bytes, std::string& why) = 0;
  // Makes what was written to standard output durable where it can be (a
  // file: a pipe or a terminal keeps nothing); false, with the host's words
  // for why, when the host says it could not.
  virtual bool syncOut(std::string& why) = 0;
  // A file, or standard input for "-", opened to be read a part at a
  // time; nothing, with the host's words for why, when it cannot be opened.
  virtual std::unique_ptr<InputStream> openInput(std::string_view path, std::string& why) = 0;
  // Whether standard output is open for writing at all (not closed, not
  // opened for reading only); false with the words for why.
  virtual bool outputOpen(std::string& why) = 0;
  // The colours standard output shows swatches in: where it is a terminal
  // that has them; where forced, whatever it is (24-bit where COLORTERM
  // says so, else the 256-colour cube).
  virtual ColourDepth outputColours(bool forced) = 0;
  // Whether text for a person (names in the text format and in messages)
  // may hold UTF-8: where the locale's character set is, or the output
  // goes to a console that shows any character.
  virtual bool textIsUtf8() = 0;
  // Writes to standard error as far as it can.
  virtual void writeErr(std::string_view bytes) = 0;
  // The names a pattern with '*' or '?' matches in its folder, sorted, as
  // the platform's own programs expand one; none when nothing matches.
  // Asked only where the platform leaves patterns to the program.
  virtual std::vector<std::string> namesMatching(std::string_view pattern) = 0;
  // Whether an interrupt, a terminate or a hang-up came.
  virtual bool stopAsked() = 0;
  // Ends the process as that signal ends it, if one came; else returns.
  virtual void endAsAsked() = 0;
};

}  // namespace kromatik
