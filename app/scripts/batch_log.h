// What --apply writes to standard output, one line or object a file, and
// --restore's reading of it: text, TSV or JSON, told apart by their look.
// Each format is written and read in its own unit (text_log, tsv_log,
// json_log); this one holds what they share and picks the format.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/scheme_catalogue.h"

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

// One file's line: its exact name, its colours before and after, and
// whether it was written (not on a dry run).
struct ApplyLine {
  std::string file;
  ColourPair before, after;
  bool written = true;
};

// What one line (or JSON object) of a log is.
struct LogLine {
  enum class Kind : std::uint8_t {
    kChange,   // a file's colours changed, or that a dry run would change
    kFailure,  // a file the apply could not do: nothing to put back
    kRefused,  // not understood
  };
  Kind kind = Kind::kRefused;
  ApplyLine change;  // kChange
  std::string why;   // kRefused, in words
};
LogLine refusedLine(std::string why);
// A change whose name no path can be: empty, or with a NUL byte.
LogLine checkedChange(ApplyLine change);

struct RefusedLine {
  std::size_t line;  // from 1
  std::string why;
};
struct LogReading {
  std::vector<ApplyLine> changes;  // in the order the log has them
  std::vector<RefusedLine> refused;
};

// The whole log, in any of the three formats (a UTF-8 byte-order mark at
// its start is passed over). Every line that is not a file's change or
// failure is refused by number, a last line cut short among them.
LogReading readApplyLog(std::string_view log);

}  // namespace kromatik
