#include "app/scripts/batch_log.h"

#include <cstdio>
#include <optional>

#include "core/ascii.h"
#include "app/scripts/json_log.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"

namespace kromatik {

std::string hexColour(const RgbTriple& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
  return text;
}

std::optional<RgbTriple> colourFromHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hexDigitValue(text[1 + 2 * i]), low = hexDigitValue(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    values[i] = high * 16 + low;
  }
  return RgbTriple{static_cast<std::int16_t>(values[0]), static_cast<std::int16_t>(values[1]),
                   static_cast<std::int16_t>(values[2])};
}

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
