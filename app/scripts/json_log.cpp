#include "app/scripts/json_log.h"

#include <nlohmann/json.hpp>

#include <array>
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

// What an object says, field by field; anything of no log's, or a field
// given twice, marks it unknown.
struct Fields {
  std::optional<std::string> file, fileHex, before, after, error;
  std::optional<bool> written, already;
  std::optional<std::uint64_t> device, inode;
  bool unknown = false;

  std::optional<std::string>* text(std::string_view key) {
    return key == "file" ? &file : key == "file_hex" ? &fileHex : key == "before" ? &before : key == "after" ? &after
         : key == "error" ? &error : nullptr;
  }
  std::optional<bool>* flag(std::string_view key) { return key == "written" ? &written : key == "already" ? &already : nullptr; }
  std::optional<std::uint64_t>* number(std::string_view key) {
    return key == "device" ? &device : key == "inode" ? &inode : nullptr;
  }
  template <typename Value>
  void set(std::optional<Value>* field, Value value) {
    if (!field) {
      unknown = true;
      return;
    }
    unknown = unknown || field->has_value();
    *field = std::move(value);
  }
};

// One object's fields as nlohmann-json's parser gives them.
class ObjectFields final : public nlohmann::json_sax<Json> {
 public:
  explicit ObjectFields(Fields& fields) : fields_(fields) {}
  bool null() override { return other(); }
  bool boolean(bool value) override {
    if (depth_ != 1) return other();
    fields_.set(fields_.flag(key_), value);
    return true;
  }
  bool number_integer(number_integer_t) override { return other(); }
  bool number_unsigned(number_unsigned_t value) override {
    if (depth_ != 1) return other();
    fields_.set(fields_.number(key_), static_cast<std::uint64_t>(value));
    return true;
  }
  bool number_float(number_float_t, const string_t&) override { return other(); }
  bool binary(binary_t&) override { return other(); }
  bool string(string_t& value) override {
    if (depth_ != 1) return other();
    fields_.set(fields_.text(key_), std::move(value));
    return true;
  }
  bool start_object(std::size_t) override {
    if (++depth_ > 1) fields_.unknown = true;  // nothing of ours nests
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
    fields_.unknown = true;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool other() {
    if (depth_ <= 1) fields_.unknown = true;
    return true;
  }
  Fields& fields_;
  int depth_ = 0;
  std::string key_;
};

// An object of the plain shape every --apply writes, read without the
// parser (a log holds millions of them): strings without an escape, true,
// false, null and unsigned numbers. False for anything else, which the
// parser then reads, and reads alike.
bool readPlainObject(std::string_view object, Fields& fields) {
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < object.size() && (object[i] == ' ' || object[i] == '\t' || object[i] == '\r' || object[i] == '\n')) ++i;
  };
  const auto plainString = [&](std::string_view& into) {
    if (i >= object.size() || object[i] != '"') return false;
    const std::size_t close = object.find('"', i + 1);
    if (close == std::string_view::npos) return false;
    into = object.substr(i + 1, close - i - 1);
    bool ascii = true;
    for (const char c : into) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\\' || byte < 0x20) return false;
      ascii = ascii && byte < 0x80;
    }
    i = close + 1;
    return ascii || isUtf8(into);
  };
  blanks();
  if (i >= object.size() || object[i++] != '{') return false;
  blanks();
  if (i < object.size() && object[i] == '}') return ++i, blanks(), i == object.size();
  for (;;) {
    std::string_view key, text;
    if (!plainString(key)) return false;
    blanks();
    if (i >= object.size() || object[i++] != ':') return false;
    blanks();
    if (i >= object.size()) return false;
    const char first = object[i];
    if (first == '"') {
      if (!plainString(text)) return false;
      fields.set(fields.text(key), std::string(text));
    } else if (object.substr(i, 4) == "true" || object.substr(i, 5) == "false") {
      const bool value = first == 't';
      i += value ? 4 : 5;
      fields.set(fields.flag(key), value);
    } else if (object.substr(i, 4) == "null") {
      i += 4;
      fields.unknown = true;
    } else if (first >= '0' && first <= '9') {
      const std::size_t start = i;
      while (i < object.size() && object[i] >= '0' && object[i] <= '9') ++i;
      if (i < object.size() && (object[i] == '.' || object[i] == 'e' || object[i] == 'E')) return false;
      const std::optional<std::uint64_t> value = decimalFromText(object.substr(start, i - start));
      if (!value) return false;  // a leading zero is no JSON, a number past 64 bits none of ours: the parser says which
      fields.set(fields.number(key), *value);
    } else {
      return false;
    }
    blanks();
    if (i < object.size() && object[i] == ',') {
      ++i;
      blanks();
      continue;
    }
    if (i >= object.size() || object[i++] != '}') return false;
    blanks();
    return i == object.size();
  }
}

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
  Fields fields;
  if (!readPlainObject(object, fields)) {
    fields = Fields();
    ObjectFields parsed(fields);
    if (!Json::sax_parse(object.begin(), object.end(), &parsed)) return refusedLine("not JSON");
  }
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
  direct_ = at_;
  overlong_ = false;
  objectLine_ = line_;
  depth_ = 1;
  inString_ = escaped_ = false;
}

void JsonLogStream::endObject() {
  inObject_ = false;
  const std::string_view object =
      direct_ != kNotDirect ? std::string_view(chunk_ + direct_, at_ + 1 - direct_) : std::string_view(object_);
  direct_ = kNotDirect;
  if (arrays_ > 1) return sink_.refused(objectLine_, "not a line of --apply");
  if (overlong_ || object.size() > kLongestLogLine) return sink_.refused(objectLine_, "longer than any line of --apply");
  LogLine read = readJsonApplyObject(object);
  if (read.kind == LogLine::Kind::kChange) sink_.change(std::move(read.change));
  if (read.kind == LogLine::Kind::kRefused) sink_.refused(objectLine_, std::move(read.why));
}

void JsonLogStream::breakObject(std::string why) {
  inObject_ = false;
  direct_ = kNotDirect;
  sink_.refused(objectLine_, std::move(why));
}

void JsonLogStream::stray(std::string why) {
  if (refusedLine_ == line_) return;  // one word a line is enough
  refusedLine_ = line_;
  sink_.refused(line_, std::move(why));
}

namespace {

// The bytes that change nothing in the framing, inside a string and
// outside one within an object: runs of them are taken whole.
constexpr std::array<bool, 256> plainTable(std::string_view special) {
  std::array<bool, 256> table{};
  table.fill(true);
  for (const char c : special) table[static_cast<unsigned char>(c)] = false;
  return table;
}
constexpr std::array<bool, 256> kPlainInString = plainTable("\"\\\n");
constexpr std::array<bool, 256> kPlainInObject = plainTable("\"{}[]\n");

}  // namespace

void JsonLogStream::hold(std::string_view run) {
  if (overlong_ || direct_ != kNotDirect) return;  // read where it stands, in the part fed
  if (object_.size() + run.size() <= kLongestLogLine) {
    object_.append(run);
    return;
  }
  overlong_ = true;
  object_.clear();
  object_.shrink_to_fit();
}

void JsonLogStream::feed(std::string_view bytes) {
  chunk_ = bytes.data();
  for (std::size_t i = 0; i < bytes.size();) {
    if (inObject_ && !escaped_) {
      const std::array<bool, 256>& plain = inString_ ? kPlainInString : kPlainInObject;
      std::size_t end = i;
      while (end < bytes.size() && plain[static_cast<unsigned char>(bytes[end])]) ++end;
      if (end > i) {
        hold(bytes.substr(i, end - i));
        if (lineStart_) lineStart_ = bytes.substr(i, end - i).find_first_not_of(" \t\r") == std::string_view::npos;
        i = end;
        continue;
      }
    }
    at_ = i;
    step(bytes[i++]);
  }
  // An object that goes on past this part is held from here.
  if (inObject_ && direct_ != kNotDirect) {
    const std::size_t start = direct_;
    direct_ = kNotDirect;
    object_.clear();
    hold(bytes.substr(start));
  }
}

void JsonLogStream::step(const char c) {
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
      else if (c == '\n') return breakObject("not JSON");  // JSON has no raw line end in a string: a quote was lost
    } else if (c == '"') {
      inString_ = true;
    } else if (c == '{' && atLineStart) {  // a '}' was lost: a new object begins
      breakObject("not JSON");
      return startObject();
    } else if (c == '{' || c == '[') {
      ++depth_;
    } else if (c == '}' || c == ']') {
      ends = --depth_ == 0;
    }
    hold(std::string_view(&c, 1));
    if (ends) endObject();
    return;
  }
  if (inStray_) {
    if (strayString_) {
      if (escaped_) escaped_ = false;
      else if (c == '\\') escaped_ = true;
      else if (c == '"' || c == '\n') inStray_ = false;
      return;
    }
    if (std::string_view(" \t\r\n,[]{}\"").find(c) == std::string_view::npos) return;
    inStray_ = false;  // the delimiter is read below
  }
  switch (c) {
    case ' ': case '\t': case '\r': case '\n': case ',': break;
    case '[': ++arrays_; break;  // objects inside an array inside an array are refused at their end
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

void JsonLogStream::end() {
  // An apply stopped between two files leaves its array open after a
  // whole object: nothing of it is lost. An object open is cut short.
  if (inObject_) breakObject("cut short");
}

}  // namespace kromatik
