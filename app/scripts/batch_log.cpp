#include "app/scripts/batch_log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/scripts/json_log.h"
#include "app/scripts/text_log.h"
#include "app/scripts/tsv_log.h"
#include "core/ascii.h"

namespace kromatik {

std::string hexColour(const RgbTriple& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
  return text;
}

namespace {

// Each byte's value as a hex digit, -1 for none: a log holds millions.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
  std::array<std::int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(hexDigitValue(static_cast<char>(c)));
  return table;
}();

}  // namespace

namespace {

// The colour of #RRGGBB at text (seven bytes there), or false.
bool hexAt(const char* text, RgbTriple& colour) {
  if (text[0] != '#') return false;
  const auto digit = [&](int at) { return kHexDigits[static_cast<unsigned char>(text[at])]; };
  const int d1 = digit(1), d2 = digit(2), d3 = digit(3), d4 = digit(4), d5 = digit(5), d6 = digit(6);
  if ((d1 | d2 | d3 | d4 | d5 | d6) < 0) return false;
  colour = {static_cast<std::int16_t>(d1 * 16 + d2), static_cast<std::int16_t>(d3 * 16 + d4),
            static_cast<std::int16_t>(d5 * 16 + d6)};
  return true;
}

}  // namespace

std::optional<RgbTriple> colourFromHex(std::string_view text) {
  RgbTriple colour;
  if (text.size() != 7 || !hexAt(text.data(), colour)) return std::nullopt;
  return colour;
}

std::string colourPairText(const ColourPair& pair) { return hexColour(pair.primary) + "/" + hexColour(pair.secondary); }

bool readColourPair(std::string_view text, ColourPair& pair) {
  return text.size() == 15 && text[7] == '/' && hexAt(text.data(), pair.primary) && hexAt(text.data() + 8, pair.secondary);
}

std::string identityText(const FileIdentity& identity) {
  return std::to_string(identity.device) + ":" + std::to_string(identity.inode);
}

bool readDecimal(std::string_view text, std::uint64_t& number) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  std::uint64_t value = 0;
  std::size_t at = 0;
  // Eight digits at a time where there are eight: a log holds two numbers a line.
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t block;
    std::memcpy(&block, text.data() + at, 8);
    // Each byte '0' to '9': its high half 3, and still 3 with 6 added.
    if ((block & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL ||
        ((block + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
      return false;
    block -= 0x3030303030303030ULL;  // the first digit in the lowest byte
    block = (block * 10 + (block >> 8)) & 0x00FF00FF00FF00FFULL;
    block = (block * 100 + (block >> 16)) & 0x0000FFFF0000FFFFULL;
    block = (block * 10000 + (block >> 32)) & 0xFFFFFFFFULL;
    value = value * 100000000 + block;
  }
  for (; at < text.size(); ++at) {
    const auto digit = static_cast<unsigned>(text[at] - '0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  // Only twenty digits can pass 64 bits: as text, they then sort after the largest.
  if (text.size() == 20 && text > "18446744073709551615") return false;
  number = value;
  return true;
}

bool readIdentity(std::string_view text, FileIdentity& identity) {
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && readDecimal(text.substr(0, colon), identity.device) &&
         readDecimal(text.substr(colon + 1), identity.inode);
}

void LogSink::take(LogLine&& read, std::size_t line) {
  if (read.kind == LogLine::Kind::kChange) change(read.change);
  if (read.kind == LogLine::Kind::kRefused) refused(line, std::move(read.why));
}

LogLine refusedLine(std::string why) { return {LogLine::Kind::kRefused, {}, std::move(why)}; }

LogLine checkedChange(const LogChange& change) {
  if (change.file.empty()) return refusedLine("no file name");
  if (change.file.find('\0') != std::string_view::npos) return refusedLine("a file name with a NUL byte");
  return {LogLine::Kind::kChange, change, {}};
}

namespace {

constexpr std::string_view kByteOrderMarkBytes = "\xef\xbb\xbf";

// Where JSON may begin: a line whose first non-blank is '[' or '{'.
bool opensJson(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && (line[first] == '[' || line[first] == '{');
}

}  // namespace

ApplyLogReader::ApplyLogReader(LogSink& sink) : sink_(sink) {}

ApplyLogReader::~ApplyLogReader() = default;

void ApplyLogReader::feed(std::string_view bytes) {
  if (mode_ == Mode::kMark) {
    // The mark may come in parts: held until it is whole or cannot be.
    const std::size_t wanted = std::min(bytes.size(), kByteOrderMarkBytes.size() - held_.size());
    held_.append(bytes.substr(0, wanted));
    bytes.remove_prefix(wanted);
    if (held_.size() < kByteOrderMarkBytes.size() && kByteOrderMarkBytes.substr(0, held_.size()) == held_) return;
    std::string start = std::move(held_);
    held_.clear();
    if (start == kByteOrderMarkBytes) start.clear();
    mode_ = Mode::kFirstLine;
    feedLines(start);
  }
  if (mode_ == Mode::kJson) return json_->feed(bytes);
  feedLines(bytes);
}

void ApplyLogReader::feedLines(std::string_view bytes) {
  while (!bytes.empty()) {
    if (mode_ == Mode::kJson) return json_->feed(bytes);
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    // A whole line in the part fed is read where it stands.
    if (found && held_.empty() && !overlong_ && end <= kLongestLogLine && mode_ == Mode::kLines) {
      takeLine(bytes.substr(0, end), true);
      bytes.remove_prefix(end + 1);
      ++line_;
      continue;
    }
    if (!overlong_) {
      if (held_.size() + end > kLongestLogLine) {
        // Too long for a line of text or TSV; the first line may be JSON on one line.
        std::string start = held_;
        start.append(bytes.substr(0, std::min<std::size_t>(end, 16)));
        if (mode_ == Mode::kFirstLine && opensJson(start)) {
          startJson();
          continue;
        }
        overlong_ = true;
        held_.clear();
      } else {
        held_.append(bytes.substr(0, end));
      }
    }
    if (!found) return;
    bytes.remove_prefix(end + 1);
    takeLine(held_, true);
    if (mode_ == Mode::kJson) {
      json_->feed("\n");
      continue;
    }
    held_.clear();
    overlong_ = false;
    ++line_;
  }
}

void ApplyLogReader::startJson() {
  mode_ = Mode::kJson;
  json_ = std::make_unique<JsonLogStream>(sink_, line_);
  std::string start = std::move(held_);
  held_.clear();
  json_->feed(start);
}

void ApplyLogReader::takeLine(std::string_view line, bool ended) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the Windows build's line ends
  if (line.empty() && !overlong_) return;
  if (overlong_) return sink_.refused(line_, "longer than any line of --apply");
  // A last line with no line end was cut short where the batch stopped.
  const std::size_t tab = line.find('\t');
  LogLine read = !ended                       ? refusedLine("cut short")
                 : tab != std::string_view::npos ? readTsvApplyLine(line, tab, name_)
                                                 : readTextApplyLine(line, name_);
  // The first line tells the format: JSON, where it is no line of text or
  // TSV and opens an array or an object (a name may begin with '[' too).
  if (mode_ == Mode::kFirstLine) {
    if (read.kind == LogLine::Kind::kRefused && opensJson(line)) return startJson();
    mode_ = Mode::kLines;
  }
  sink_.take(std::move(read), line_);
}

void ApplyLogReader::end() {
  if (mode_ == Mode::kMark) {
    std::string start = std::move(held_);
    held_.clear();
    mode_ = Mode::kFirstLine;
    feedLines(start);
  }
  if (mode_ == Mode::kJson) return json_->end();
  if (!held_.empty() || overlong_) {
    if (mode_ == Mode::kFirstLine && !overlong_ && opensJson(held_)) {
      startJson();
      return json_->end();
    }
    if (held_.find_first_not_of(" \t\r") != std::string::npos || overlong_) takeLine(held_, overlong_);
  }
}

namespace {

class Collected final : public LogSink {
 public:
  explicit Collected(LogReading& into) : into_(into) {}
  void change(const LogChange& line) override { into_.changes.push_back(line.kept()); }
  void refused(std::size_t line, std::string why) override { into_.refused.push_back({line, std::move(why)}); }

 private:
  LogReading& into_;
};

}  // namespace

LogReading readApplyLog(std::string_view log) {
  LogReading reading;
  Collected sink(reading);
  ApplyLogReader reader(sink);
  reader.feed(log);
  reader.end();
  return reading;
}

}  // namespace kromatik
