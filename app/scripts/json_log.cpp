#include "app/scripts/json_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>

#include "app/scripts/batch_text.h"
#include "core/ascii.h"
#include "core/utf8.h"

namespace kromatik {

std::string jsonFileFields(std::string_view file) {
  std::string field = "\"file\": " + jsonString(file);
  if (!isUtf8(file)) field += ", \"file_hex\": \"" + hexBytes(file) + "\"";
  return field;
}

std::string jsonApplyObject(const ApplyLine& line) {
  return "{" + jsonFileFields(line.file) + ", \"before\": " + jsonString(colourPairText(line.before)) +
         ", \"after\": " + jsonString(colourPairText(line.after)) + ", \"written\": " + (line.written ? "true" : "false") +
         "}";
}

namespace {

// The log's bytes for the parser, keeping note of how far it has read, so
// that an object can be named by the line it starts on.
class TrackedBytes {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedBytes() = default;
  TrackedBytes(const char* at, const char** readTo) : at_(at), readTo_(readTo) {}
  reference operator*() const { return *at_; }
  TrackedBytes& operator++() {
    *readTo_ = ++at_;
    return *this;
  }
  TrackedBytes operator++(int) {
    TrackedBytes was = *this;
    ++*this;
    return was;
  }
  bool operator==(const TrackedBytes& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  const char** readTo_ = nullptr;
};

std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigitValue(hex[i]), low = hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

using Json = nlohmann::json;

// The array's objects as they come, each judged at its end.
class LogHandler final : public nlohmann::json_sax<Json> {
 public:
  LogHandler(std::string_view log, const char* const& readTo, JsonLogReading& out)
      : log_(log), readTo_(readTo), out_(out) {}

  bool null() override { return scalar(); }
  bool boolean(bool value) override {
    if (depth_ == 2 && key_ == "written") {
      unknown_ = unknown_ || written_.has_value();  // given twice
      written_ = value;
      return true;
    }
    return scalar();
  }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool string(string_t& value) override {
    if (depth_ != 2) return scalar();
    std::optional<std::string>* field = key_ == "file"       ? &file_
                                        : key_ == "file_hex" ? &fileHex_
                                        : key_ == "before"   ? &before_
                                        : key_ == "after"    ? &after_
                                        : key_ == "error"    ? &error_
                                                             : nullptr;
    unknown_ = unknown_ || !field || field->has_value();  // a key of no log's, or one given twice
    if (field) *field = std::move(value);
    return true;
  }
  bool start_object(std::size_t) override {
    if (++depth_ == 2) {
      line_ = lineAtReadPoint();
      file_.reset(), fileHex_.reset(), before_.reset(), after_.reset(), error_.reset(), written_.reset();
      unknown_ = false;
    } else if (depth_ > 2) {
      unknown_ = true;  // nothing of ours nests
    }
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 2) key_ = std::move(name);
    return true;
  }
  bool end_object() override {
    if (depth_-- == 2) {
      ++out_.objects;
      judge();
      lastWhole_ = readOffset();
    }
    return true;
  }
  bool start_array(std::size_t) override {
    if (++depth_ > 2) unknown_ = true;
    if (depth_ == 2) refuse(lineAtReadPoint(), "not a line of --apply");
    if (depth_ == 1) lastWhole_ = readOffset();
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    const std::size_t at = std::min(position == 0 ? 0 : position - 1, log_.size());
    const bool cut = position >= log_.size();
    // An apply stopped between two files leaves its array open after a
    // whole object: nothing of it is lost.
    if (cut && log_.find_first_not_of(" \t\r\n,", lastWhole_) == std::string_view::npos) return false;
    refuse(lineAt(at), cut ? "cut short" : "not JSON");
    return false;
  }
 private:
  bool scalar() {
    if (depth_ == 2) unknown_ = true;
    if (depth_ == 1) refuse(lineAtReadPoint(), "not a line of --apply");
    return true;
  }

  void judge() {
    if (unknown_ || !file_) return refuse(line_, "not a line of --apply");
    if (error_ && !before_ && !after_ && !written_) return;  // a failed file
    ApplyLine change{std::move(*file_), {}, {}, written_.value_or(true)};
    if (error_ || !before_ || !after_ || !readColourPair(*before_, change.before) ||
        !readColourPair(*after_, change.after))
      return refuse(line_, "not a line of --apply");
    if (fileHex_) {
      std::optional<std::string> exact = fromHex(*fileHex_);
      if (!exact) return refuse(line_, "not a line of --apply");
      change.file = std::move(*exact);
    }
    LogLine checked = checkedChange(std::move(change));
    if (checked.kind == LogLine::Kind::kRefused) return refuse(line_, checked.why);
    out_.reading.changes.push_back(std::move(checked.change));
  }

  void refuse(std::size_t line, std::string why) { out_.reading.refused.push_back({line, std::move(why)}); }

  std::size_t readOffset() const { return static_cast<std::size_t>(readTo_ - log_.data()); }
  // The line of the byte the parser took last.
  std::size_t lineAtReadPoint() { return lineAt(readOffset() == 0 ? 0 : readOffset() - 1); }
  // Counted on from the last line asked for: the objects come in order.
  std::size_t lineAt(std::size_t offset) {
    if (offset < counted_) {
      counted_ = 0;
      lines_ = 1;
    }
    lines_ += static_cast<std::size_t>(std::count(log_.begin() + static_cast<std::ptrdiff_t>(counted_),
                                                  log_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    counted_ = offset;
    return lines_;
  }

  std::string_view log_;
  const char* const& readTo_;
  JsonLogReading& out_;
  int depth_ = 0;
  std::size_t counted_ = 0, lines_ = 1;
  std::size_t lastWhole_ = std::string_view::npos;  // where the last whole object ends
  // The object in hand.
  std::size_t line_ = 0;
  std::string key_;
  std::optional<std::string> file_, fileHex_, before_, after_, error_;
  std::optional<bool> written_;
  bool unknown_ = false;
};

}  // namespace

JsonLogReading readJsonApplyLog(std::string_view log) {
  JsonLogReading out;
  const char* readTo = log.data();
  LogHandler handler(log, readTo, out);
  out.whole = Json::sax_parse(TrackedBytes(log.data(), &readTo), TrackedBytes(log.data() + log.size(), &readTo),
                              &handler);
  return out;
}

}  // namespace kromatik
