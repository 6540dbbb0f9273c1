// Arbitrary bytes as a log for --restore: the reader must never crash, and
// must never hand over a change for a file the log does not name: every
// name is one a path can be, is given back exactly by each format, and in
// a text or TSV log stands there in that format's own spelling.
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scripts/batch_log.h"
#include "app/scripts/json_log.h"
#include "app/scripts/shell_quote.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  const LogReading read = readApplyLog(log);
  const bool json = log.find_first_not_of(" \t\r\n\xef\xbb\xbf") != std::string_view::npos &&
                    log[log.find_first_not_of(" \t\r\n\xef\xbb\xbf")] == '[';
  for (const ApplyLine& change : read.changes) {
    if (change.file.empty() || change.file.find('\0') != std::string::npos) std::abort();
    for (const std::string& again :
         {textApplyLine(change, 0) + "\n", tsvApplyLine(change) + "\n", "[" + jsonApplyObject(change) + "]"}) {
      const LogReading back = readApplyLog(again);
      if (back.changes.size() != 1 || back.changes[0].file != change.file || !back.refused.empty()) std::abort();
    }
    const bool named = log.find(shellQuoted(change.file) + "  ") != std::string_view::npos ||
                       log.find(tsvField(change.file) + "\t") != std::string_view::npos;
    if (!json && !named) std::abort();
  }
  for (const RefusedLine& refused : read.refused)
    if (refused.line == 0 || refused.why.empty()) std::abort();
  return 0;
}
