// Arbitrary bytes as a log for --restore: the reader must never crash, and
// must never hand over a change for a file the log does not name: every
// name is one a path can be, is given back exactly by each format, and
// stands in the log in one format's own spelling. Read in parts, the log
// gives what it gives whole; read over and over past any line's length
// (as an endless log is), it is still read.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/scripts/batch_log.h"
#include "app/scripts/batch_text.h"
#include "app/scripts/json_log.h"
#include "app/scripts/shell_quote.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"

namespace {

using namespace kromatik;

struct Counted final : LogSink {
  std::vector<ApplyLine> changes;
  std::vector<RefusedLine> refusals;
  void change(const LogChange& line) override { changes.push_back(line.kept()); }
  void refused(std::size_t line, std::string why) override { refusals.push_back({line, std::move(why)}); }
};

bool sameLines(const std::vector<ApplyLine>& a, const std::vector<ApplyLine>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].file != b[i].file || a[i].written != b[i].written || a[i].identity != b[i].identity) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  const LogReading read = readApplyLog(log);
  for (const ApplyLine& change : read.changes) {
    if (change.file.empty() || change.file.find('\0') != std::string::npos) std::abort();
    for (const std::string& again :
         {textApplyLine(change, 0) + "\n", tsvApplyLine(change) + "\n", "[" + jsonApplyObject(change) + "]"}) {
      const LogReading back = readApplyLog(again);
      if (back.changes.size() != 1 || back.changes[0].file != change.file || !back.refused.empty()) std::abort();
    }
    const std::string json = jsonString(change.file);
    const bool named = log.find(shellQuoted(change.file) + "  ") != std::string_view::npos ||
                       log.find(tsvField(change.file) + "\t") != std::string_view::npos ||
                       log.find(json.substr(1, json.size() - 2)) != std::string_view::npos ||
                       log.find(hexBytes(change.file)) != std::string_view::npos;
    if (!named) std::abort();
  }
  for (const RefusedLine& refused : read.refused)
    if (refused.line == 0 || refused.why.empty()) std::abort();
  // In parts cut where the bytes say.
  Counted parts;
  ApplyLogReader reader(parts);
  for (std::size_t at = 0; at < size;) {
    const std::size_t part = std::min<std::size_t>(size - at, 1 + data[at] % 7);
    reader.feed(log.substr(at, part));
    at += part;
  }
  reader.end();
  if (!sameLines(parts.changes, read.changes) || parts.refusals.size() != read.refused.size()) std::abort();
  // Over and over, past the longest line: an endless log.
  if (size > 0 && data[0] % 16 == 0) {
    Counted endless;
    ApplyLogReader again(endless);
    for (std::size_t fed = 0; fed <= 2 * kLongestLogLine; fed += size) again.feed(log);
    again.end();
    for (const ApplyLine& change : endless.changes)
      if (change.file.empty() || change.file.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
