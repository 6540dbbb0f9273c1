// What an earlier --apply wrote to standard output, read back for
// --restore: text, TSV or JSON, told apart by their look. A line that is
// not one of --apply's (a cut last line, a failure row) is passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/scheme_catalogue.h"

namespace kromatik {

struct LoggedChange {
  std::string file;  // as the log names it: exact in JSON, as shown in text and TSV
  RgbTriple beforePrimary, beforeSecondary, afterPrimary, afterSecondary;
  bool written = true;  // false for a dry run's line
};

// The changes in the order the log has them.
std::vector<LoggedChange> readApplyLog(std::string_view log);

}  // namespace kromatik
