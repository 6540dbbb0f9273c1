// What --apply writes to standard output, one line or object a file, and
// --restore's reading of it: text, TSV or JSON, told apart by their look.
// Each format is written and read in its own unit (text_log, tsv_log,
// json_log); this one holds what they share, picks the format and reads a
// log as it comes, a part at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheme_catalogue.h"
#include "host/host_files.h"

namespace kromatik {

// A colour as #RRGGBB, and back; nothing for any other text.
std::string hexColour(const RgbTriple& colour);
std::optional<RgbTriple> colourFromHex(std::string_view text);

// A file's primary and secondary colour, written #RRGGBB/#RRGGBB.
struct ColourPair {
  RgbTriple primary, secondary;
};
std::string colourPairText(const ColourPair& pair);
bool readColourPair(std::string_view text, ColourPair& pair);

// A file's identity as the logs write it, DEVICE:INODE in decimal, and
// back; false for any other text (one spelling only: no sign, no leading
// zero, nothing past 64 bits). (The readers of a log answer by a flag:
// they run millions of times, and an answer in a register costs least.)
std::string identityText(const FileIdentity& identity);
bool readIdentity(std::string_view text, FileIdentity& identity);
// One decimal number so; false for any other text.
bool readDecimal(std::string_view text, std::uint64_t& value);

// One file's line: its exact name, its colours before and after, whether
// it was written (not on a dry run, nor where a restore found the file
// already as it was), and which file it was where that is known.
struct ApplyLine {
  std::string file;
  ColourPair before, after;
  bool written = true;
  bool already = false;  // a restore's: the file was already as the line before it said
  std::optional<FileIdentity> identity;
};

// A line as a reader hands it on: its name lies in the log's own bytes or
// in the reader's, and is good for the call only (a log holds millions of
// lines, and most are kept as no more than a few bytes).
struct LogChange {
  std::string_view file;
  ColourPair before, after;
  bool written = true;
  bool already = false;
  std::optional<FileIdentity> identity;

  ApplyLine kept() const { return {std::string(file), before, after, written, already, identity}; }
};

// What one line (or JSON object) of a log is.
struct LogLine {
  enum class Kind : std::uint8_t {
    kChange,   // a file's colours changed, or that a dry run would change
    kFailure,  // a file the apply could not do: nothing to put back
    kRefused,  // not understood
  };
  Kind kind = Kind::kRefused;
  LogChange change;  // kChange
  std::string why;   // kRefused, in words
};
LogLine refusedLine(std::string why);
// A change whose name no path can be: empty, or with a NUL byte.
LogLine checkedChange(const LogChange& change);

// The longest line or JSON object any --apply writes, with room to spare:
// anything longer is refused without being held.
constexpr std::size_t kLongestLogLine = 256 * 1024;

// Takes what a log holds, in the log's order.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void change(const LogChange& line) = 0;
  virtual void refused(std::size_t line, std::string why) = 0;  // line from 1
  // What a reader made of the line: a change, or a refusal by the line's
  // number; a failed file's line is nothing to put back.
  void take(LogLine&& read, std::size_t line);
};

// Reads a log fed in parts of any size, in any of the three formats (a
// UTF-8 byte-order mark at its start is passed over). JSON is read as a
// sequence of values: arrays of objects and objects, alone or end to end;
// after an object it cannot read it takes up at the next. Every line that is
// not a file's change or failure is refused by number, a last line cut
// short among them; at most kLongestLogLine bytes are held at a time.
class JsonLogStream;
class ApplyLogReader {
 public:
  explicit ApplyLogReader(LogSink& sink);
  ~ApplyLogReader();
  void feed(std::string_view bytes);
  // The log ended: what is still held is judged.
  void end();

 private:
  void feedLines(std::string_view bytes);
  void takeLine(std::string_view line, bool ended);
  void startJson();

  LogSink& sink_;
  enum class Mode : std::uint8_t { kMark, kFirstLine, kLines, kJson } mode_ = Mode::kMark;
  std::string held_;  // the line in hand (or the bytes of a mark not yet whole)
  std::string name_;  // a name the line in hand quotes or escapes, as it is
  bool overlong_ = false;
  std::size_t line_ = 1;  // the number of the line in hand
  std::unique_ptr<JsonLogStream> json_;
};

// The whole of a log read at once: for tests and tools.
struct RefusedLine {
  std::size_t line;  // from 1
  std::string why;
};
struct LogReading {
  std::vector<ApplyLine> changes;  // in the order the log has them
  std::vector<RefusedLine> refused;
};
LogReading readApplyLog(std::string_view log);

}  // namespace kromatik
