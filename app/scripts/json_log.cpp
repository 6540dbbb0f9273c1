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
// given twice, marks it unknown. A text lies in the object, or in kept
// where the parser unescaped it.
struct Fields {
  enum Text : std::uint8_t { kFile, kFileHex, kBefore, kAfter, kError, kTexts };
  std::array<std::optional<std::string_view>, kTexts> texts;
  std::array<std::string, kTexts> kept;
  std::optional<bool> written, already;
  std::optional<std::uint64_t> device, inode;
  bool unknown = false;

  static int textIndex(std::string_view key) {
    return key == "file" ? kFile : key == "file_hex" ? kFileHex : key == "before" ? kBefore : key == "after" ? kAfter
         : key == "error" ? kError : -1;
  }
  std::optional<std::string_view>* text(std::string_view key) {
    const int index = textIndex(key);
    return index < 0 ? nullptr : &texts[static_cast<std::size_t>(index)];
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
  void keep(std::string_view key, std::string value) {
    const int index = textIndex(key);
    if (index < 0) {
      unknown = true;
      return;
    }
    std::string& into = kept[static_cast<std::size_t>(index)];
    into = std::move(value);
    set(&texts[static_cast<std::size_t>(index)], std::string_view(into));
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
    fields_.keep(key_, std::move(value));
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

// The bytes a plain string holds as they are: not its quote, no
// backslash, no control; beyond ASCII they must make UTF-8.
enum class StringByte : std::uint8_t { kPlain, kEnd, kBeyond };
constexpr std::array<StringByte, 256> kStringBytes = [] {
  std::array<StringByte, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte)
    kinds[static_cast<std::size_t>(byte)] = byte < 0x20 || byte == '"' || byte == '\\' ? StringByte::kEnd
                                            : byte >= 0x80                             ? StringByte::kBeyond
                                                                                      : StringByte::kPlain;
  return kinds;
}();

// An object of the plain shape every --apply writes, read without the
// parser (a log holds millions of them): strings without an escape, true,
// false, null and unsigned numbers. Its length where text begins with one,
// through its closing brace, with the line ends in it counted; 0 for
// anything else, which the framer and the parser then read, and read
// alike. (Such an object has no line end in a string and no brace inside
// one at a line's start: it is framed where it stands.)
std::size_t plainObjectLength(std::string_view text, Fields& fields, std::size_t& lineEnds) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  const auto blanks = [&] {
    for (; at < end; ++at) {
      if (*at == '\n') ++lineEnds;
      else if (*at != ' ' && *at != '\t' && *at != '\r') break;
    }
  };
  const auto plainString = [&](std::string_view& into) {
    if (at >= end || *at != '"') return false;
    const char* const from = ++at;
    bool beyond = false;
    for (StringByte kind; at < end && (kind = kStringBytes[static_cast<unsigned char>(*at)]) != StringByte::kEnd; ++at)
      beyond = beyond || kind == StringByte::kBeyond;
    if (at >= end || *at != '"') return false;
    into = std::string_view(from, static_cast<std::size_t>(at - from));
    ++at;
    return !beyond || isUtf8(into);
  };
  const auto word = [&](std::string_view w) {
    if (static_cast<std::size_t>(end - at) < w.size() || std::string_view(at, w.size()) != w) return false;
    at += w.size();
    return true;
  };
  lineEnds = 0;
  if (at >= end || *at++ != '{') return 0;
  blanks();
  if (at < end && *at == '}') return static_cast<std::size_t>(++at - begin);
  for (;;) {
    std::string_view key, value;
    if (!plainString(key)) return 0;
    blanks();
    if (at >= end || *at++ != ':') return 0;
    blanks();
    if (at >= end) return 0;
    const char first = *at;
    if (first == '"') {
      if (!plainString(value)) return 0;
      fields.set(fields.text(key), value);
    } else if (word("true") || word("false")) {
      fields.set(fields.flag(key), first == 't');
    } else if (word("null")) {
      fields.unknown = true;
    } else if (first >= '0' && first <= '9') {
      const char* const from = at;
      while (at < end && *at >= '0' && *at <= '9') ++at;
      if (at < end && (*at == '.' || *at == 'e' || *at == 'E')) return 0;
      std::uint64_t number = 0;
      // A leading zero is no JSON, a number past 64 bits none of ours: the parser says which.
      if (!readDecimal(std::string_view(from, static_cast<std::size_t>(at - from)), number)) return 0;
      fields.set(fields.number(key), number);
    } else {
      return 0;
    }
    blanks();
    if (at < end && *at == ',') {
      ++at;
      blanks();
      continue;
    }
    if (at >= end || *at++ != '}') return 0;
    return static_cast<std::size_t>(at - begin);
  }
}

bool readPlainObject(std::string_view object, Fields& fields) {
  std::size_t lineEnds = 0;
  const std::size_t length = plainObjectLength(object, fields, lineEnds);
  return length > 0 && object.find_first_not_of(" \t\r\n", length) == std::string_view::npos;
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

namespace {

// What an object's fields make of it.
LogLine judged(const Fields& fields, std::string& name) {
  const auto& [file, fileHex, before, after, error] = fields.texts;
  if (fields.unknown || !file) return refusedLine("not a line of --apply");
  if (error && !before && !after && !fields.written && !fields.already && !fields.device && !fields.inode && !fileHex)
    return {LogLine::Kind::kFailure, {}, {}};
  LogChange change{*file, {}, {}, fields.written.value_or(true), fields.already.value_or(false), {}};
  if (error || !before || !after || !readColourPair(*before, change.before) || !readColourPair(*after, change.after) ||
      fields.device.has_value() != fields.inode.has_value() || (change.already && change.written))
    return refusedLine("not a line of --apply");
  if (fields.device) change.identity = FileIdentity{*fields.device, *fields.inode};
  if (fileHex) {
    std::optional<std::string> exact = fromHex(*fileHex);
    if (!exact) return refusedLine("not a line of --apply");
    if (exact->find('\0') != std::string::npos) return refusedLine("a file name with a NUL byte");
    // The two spellings must name one file: the exact bytes as JSON shows them.
    if (shownInJson(*exact) != change.file) return refusedLine("\"file\" and \"file_hex\" name different files");
    name = std::move(*exact);
    change.file = name;
  } else if (change.file.data() == fields.kept[Fields::kFile].data()) {
    // Unescaped by the parser into fields, which end with the call: the
    // name goes where the reader keeps it.
    name = fields.kept[Fields::kFile];
    change.file = name;
  }
  return checkedChange(change);
}

}  // namespace

LogLine readJsonApplyObject(std::string_view object, std::string& name) {
  Fields fields;
  if (!readPlainObject(object, fields)) {
    fields = Fields();
    ObjectFields parsed(fields);
    if (!Json::sax_parse(object.begin(), object.end(), &parsed)) return refusedLine("not JSON");
  }
  return judged(fields, name);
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
  sink_.take(readJsonApplyObject(object, name_), objectLine_);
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
    // An object of the plain shape, whole in this part, is framed and read
    // in one pass.
    if (!inObject_ && !inStray_ && bytes[i] == '{' && arrays_ <= 1) {
      Fields fields;
      std::size_t lineEnds = 0;
      if (const std::size_t length = plainObjectLength(bytes.substr(i), fields, lineEnds)) {
        const std::size_t objectLine = line_;
        line_ += lineEnds;
        lineStart_ = false;
        i += length;
        sink_.take(judged(fields, name_), objectLine);
        continue;
      }
    }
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
