#include "app/batch_log.h"

#include <optional>

#include "app/batch_command.h"
#include "app/json_log.h"
#include "app/text_log.h"
#include "app/tsv_log.h"

namespace kromatik {

std::string colourPairText(const ColourPair& pair) { return hexColour(pair.primary) + "/" + hexColour(pair.secondary); }

bool readColourPair(std::string_view text, ColourPair& pair) {
  if (text.size() != 15 || text[7] != '/') return false;
  const std::optional<RgbTriple> p = colourFromHex(text.substr(0, 7)), s = colourFromHex(text.substr(8));
  if (!p || !s) return false;
  pair = {*p, *s};
  return true;
}

LogLine refusedLine(std::string why) { return {LogLine::Kind::kRefused, {}, std::move(why)}; }

LogLine checkedChange(ApplyLine change) {
  if (change.file.empty()) return refusedLine("no file name");
  if (change.file.find('\0') != std::string::npos) return refusedLine("a file name with a NUL byte");
  return {LogLine::Kind::kChange, std::move(change), {}};
}

namespace {

constexpr std::string_view kByteOrderMarkBytes = "\xef\xbb\xbf";

// Text and TSV, a line at a time: a line with a tab is TSV (neither
// format writes a raw tab inside a name).
LogReading readLines(std::string_view log, std::size_t& understood) {
  LogReading reading;
  for (std::size_t number = 1; !log.empty(); ++number) {
    const std::size_t end = log.find('\n');
    std::string_view line = log.substr(0, end);
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the Windows build's line ends
    if (line.empty()) continue;
    // A last line with no line end was cut short where the batch stopped.
    LogLine read = end == std::string_view::npos ? refusedLine("cut short")
                   : line.find('\t') != std::string_view::npos ? readTsvApplyLine(line)
                                                                : readTextApplyLine(line);
    if (read.kind == LogLine::Kind::kChange) reading.changes.push_back(std::move(read.change));
    if (read.kind == LogLine::Kind::kRefused)
      reading.refused.push_back({number, std::move(read.why)});
    else
      ++understood;
  }
  return reading;
}

}  // namespace

LogReading readApplyLog(std::string_view log) {
  if (log.substr(0, kByteOrderMarkBytes.size()) == kByteOrderMarkBytes) log.remove_prefix(kByteOrderMarkBytes.size());
  const std::size_t first = log.find_first_not_of(" \t\r\n");
  std::size_t understood = 0;
  if (first == std::string_view::npos || log[first] != '[') return readLines(log, understood);
  // A name in a text or TSV line may begin with '[' too: JSON that breaks
  // before its first object is whole is read as lines where lines make sense.
  JsonLogReading json = readJsonApplyLog(log);
  if (json.whole || json.objects > 0) return std::move(json.reading);
  LogReading lines = readLines(log, understood);
  return understood > 0 ? lines : std::move(json.reading);
}

}  // namespace kromatik
