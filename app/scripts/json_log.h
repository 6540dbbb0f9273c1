// The JSON format: an array of objects. --apply's object is
//   {"file": NAME, "before": "#RRGGBB/#RRGGBB", "after": ..., "written": true,
//    "device": N, "inode": N}
// with "file_hex", the name's exact bytes, beside a name that is not
// UTF-8; a restore's object for a file already as it was has "written":
// false and "already": true; a failed file's is {"file": NAME, "error":
// REASON}. Read back here as it comes: any layout and key order, arrays
// and objects alone or end to end (several runs into one log, JSON Lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/scripts/batch_log.h"

namespace kromatik {

// "file": NAME, and "file_hex" where the name is not UTF-8.
std::string jsonFileFields(std::string_view file);

std::string jsonApplyObject(const ApplyLine& line);

// One object's text, judged. The name lies in the object, or in name
// where the object escapes it or gives its bytes in hex.
LogLine readJsonApplyObject(std::string_view object, std::string& name);

// JSON fed in parts: each object is framed (strings and nesting followed,
// at most kLongestLogLine bytes held) and judged at its end. A raw line end
// inside a string, or a '{' that begins a line inside an object, is taken
// for a slip that broke the object in hand: it is refused and the reading
// takes up there. A value that is not an object, or an object in an array
// inside an array, is no line of --apply.
class JsonLogStream {
 public:
  JsonLogStream(LogSink& sink, std::size_t line) : sink_(sink), line_(line) {}
  void feed(std::string_view bytes);
  void end();

 private:
  void step(char c);
  void hold(std::string_view run);
  void startObject();
  void endObject();
  void breakObject(std::string why);
  void stray(std::string why);

  LogSink& sink_;
  std::size_t line_;              // the line of the byte in hand
  bool lineStart_ = true;         // nothing but blanks yet on this line
  int arrays_ = 0;                // arrays open around the byte in hand
  // The object in hand, if any: where it starts in the part being fed,
  // while it lies wholly there, else held.
  static constexpr std::size_t kNotDirect = SIZE_MAX;
  bool inObject_ = false;
  const char* chunk_ = nullptr;
  std::size_t at_ = 0;  // the byte in hand, in the part being fed
  std::size_t direct_ = kNotDirect;
  std::string object_;
  std::string name_;  // the name of the object in hand, where it is not in the object as it is
  bool overlong_ = false;
  std::size_t objectLine_ = 0;
  int depth_ = 0;                 // braces and brackets open inside it
  bool inString_ = false, escaped_ = false;
  // A stray value outside any object.
  bool inStray_ = false, strayString_ = false;
  std::size_t refusedLine_ = 0;   // the last line a stray value was refused on
};

}  // namespace kromatik
