#include "app/scripts/json_log.h"

#include <nlohmann/json.hpp>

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
  std::string object = "{" + jsonFileFields(line.file) + ", \"before\": " + jsonString(colourPairText(line.before)) +
                       ", \"after\": " + jsonString(colourPairText(line.after)) +
                       ", \"written\": " + (line.written ? "true" : "false");
  if (line.already) object += ", \"already\": true";
  if (line.identity)
    object += ", \"device\": " + std::to_string(line.identity->device) +
              ", \"inode\": " + std::to_string(line.identity->inode);
  return object + "}";
}

namespace {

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

// One object's fields as they come; anything of no log's marks it unknown.
class ObjectFields final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return other(); }
  bool boolean(bool value) override {
    std::optional<bool>* field = depth_ != 1 ? nullptr : key_ == "written" ? &written : key_ == "already" ? &already : nullptr;
    if (!field) return other();
    unknown = unknown || field->has_value();  // given twice
    *field = value;
    return true;
  }
  bool number_integer(number_integer_t) override { return other(); }
  bool number_unsigned(number_unsigned_t value) override {
    std::optional<std::uint64_t>* field = depth_ != 1 ? nullptr : key_ == "device" ? &device : key_ == "inode" ? &inode : nullptr;
    if (!field) return other();
    unknown = unknown || field->has_value();
    *field = value;
    return true;
  }
  bool number_float(number_float_t, const string_t&) override { return other(); }
  bool binary(binary_t&) override { return other(); }
  bool string(string_t& value) override {
    std::optional<std::string>* field = depth_ != 1          ? nullptr
                                        : key_ == "file"     ? &file
                                        : key_ == "file_hex" ? &fileHex
                                        : key_ == "before"   ? &before
                                        : key_ == "after"    ? &after
                                        : key_ == "error"    ? &error
                                                             : nullptr;
    if (!field) return other();
    unknown = unknown || field->has_value();
    *field = std::move(value);
    return true;
  }
  bool start_object(std::size_t) override {
    if (++depth_ > 1) unknown = true;  // nothing of ours nests
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 1) key_ = std::move(name);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    unknown = true;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::string> file, fileHex, before, after, error;
  std::optional<bool> written, already;
  std::optional<std::uint64_t> device, inode;
  bool unknown = false;

 private:
  bool other() {
    if (depth_ <= 1) unknown = true;
    return true;
  }
  int depth_ = 0;
  std::string key_;
};

// The name as JSON shows it: each byte that is no part of a UTF-8
// character as U+FFFD.
std::string shownInJson(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8Character(bytes, code);
    shown += length == 0 ? std::string_view("\xef\xbf\xbd") : bytes.substr(0, length);
    bytes.remove_prefix(length == 0 ? 1 : length);
  }
  return shown;
}

}  // namespace

LogLine readJsonApplyObject(std::string_view object) {
  ObjectFields fields;
  if (!Json::sax_parse(object.begin(), object.end(), &fields)) return refusedLine("not JSON");
  if (fields.unknown || !fields.file) return refusedLine("not a line of --apply");
  if (fields.error && !fields.before && !fields.after && !fields.written && !fields.already && !fields.device &&
      !fields.inode && !fields.fileHex)
    return {LogLine::Kind::kFailure, {}, {}};
  ApplyLine change{std::move(*fields.file), {}, {}, fields.written.value_or(true), fields.already.value_or(false), {}};
  if (fields.error || !fields.before || !fields.after || !readColourPair(*fields.before, change.before) ||
      !readColourPair(*fields.after, change.after) || fields.device.has_value() != fields.inode.has_value() ||
      (change.already && change.written))
    return refusedLine("not a line of --apply");
  if (fields.device) change.identity = FileIdentity{*fields.device, *fields.inode};
  if (fields.fileHex) {
    std::optional<std::string> exact = fromHex(*fields.fileHex);
    if (!exact) return refusedLine("not a line of --apply");
    if (exact->find('\0') != std::string::npos) return refusedLine("a file name with a NUL byte");
    // The two spellings must name one file: the exact bytes as JSON shows them.
    if (shownInJson(*exact) != change.file) return refusedLine("\"file\" and \"file_hex\" name different files");
    change.file = std::move(*exact);
  }
  return checkedChange(std::move(change));
}

void JsonLogStream::startObject() {
  inObject_ = true;
  object_.assign(1, '{');
  overlong_ = false;
  objectLine_ = line_;
  depth_ = 1;
  inString_ = escaped_ = false;
}

void JsonLogStream::endObject() {
  inObject_ = false;
  if (arrays_ > 1) return sink_.refused(objectLine_, "not a line of --apply");
  if (overlong_) return sink_.refused(objectLine_, "longer than any line of --apply");
  LogLine read = readJsonApplyObject(object_);
  if (read.kind == LogLine::Kind::kChange) sink_.change(std::move(read.change));
  if (read.kind == LogLine::Kind::kRefused) sink_.refused(objectLine_, std::move(read.why));
}

void JsonLogStream::breakObject(std::string why) {
  inObject_ = false;
  sink_.refused(objectLine_, std::move(why));
}

void JsonLogStream::stray(std::string why) {
  if (refusedLine_ == line_) return;  // one word a line is enough
  refusedLine_ = line_;
  sink_.refused(line_, std::move(why));
}

void JsonLogStream::feed(std::string_view bytes) {
  for (const char c : bytes) {
    const bool atLineStart = lineStart_;
    if (c == '\n') {
      ++line_;
      lineStart_ = true;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      lineStart_ = false;
    }
    if (inObject_) {
      bool ends = false;
      if (inString_) {
        if (escaped_) escaped_ = false;
        else if (c == '\\') escaped_ = true;
        else if (c == '"') inString_ = false;
        else if (c == '\n') {  // JSON has no raw line end in a string: a quote was lost
          breakObject("not JSON");
          continue;
        }
      } else if (c == '"') {
        inString_ = true;
      } else if (c == '{' && atLineStart) {  // a '}' was lost: a new object begins
        breakObject("not JSON");
        startObject();
        continue;
      } else if (c == '{' || c == '[') {
        ++depth_;
      } else if (c == '}' || c == ']') {
        ends = --depth_ == 0;
      }
      if (!overlong_) {
        if (object_.size() < kLongestLogLine) {
          object_ += c;
        } else {
          overlong_ = true;
          object_.clear();
          object_.shrink_to_fit();
        }
      }
      if (ends) endObject();
      continue;
    }
    if (inStray_) {
      if (strayString_) {
        if (escaped_) escaped_ = false;
        else if (c == '\\') escaped_ = true;
        else if (c == '"' || c == '\n') inStray_ = false;
        continue;
      }
      if (std::string_view(" \t\r\n,[]{}\"").find(c) == std::string_view::npos) continue;
      inStray_ = false;  // the delimiter is read below
    }
    switch (c) {
      case ' ': case '\t': case '\r': case '\n': case ',': break;
      case '[':
        ++arrays_;  // objects inside an array inside an array are refused at their end
        break;
      case ']':
        if (arrays_ > 0) --arrays_;
        else stray("not JSON");
        break;
      case '{': startObject(); break;
      case '"':
        stray("not a line of --apply");
        inStray_ = strayString_ = true;
        escaped_ = false;
        break;
      default: {
        const bool value = c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n';
        stray(value ? "not a line of --apply" : "not JSON");
        inStray_ = true;
        strayString_ = false;
      }
    }
  }
}

void JsonLogStream::end() {
  // An apply stopped between two files leaves its array open after a
  // whole object: nothing of it is lost. An object open is cut short.
  if (inObject_) breakObject("cut short");
}

}  // namespace kromatik
