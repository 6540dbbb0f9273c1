// A small JSON parser for the tests: enough to check that output parses
// and to read its values. Throws std::runtime_error on anything malformed.
#pragma once

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kromatik::e2e {

// Reads a JSON text into a tree of values by recursive descent, in one pass after a check of its
// UTF-8. Parsing starts at the static entry point, which wants exactly one value; arrays and
// objects call the value reader again for what they hold. The helpers share one byte offset that
// only moves forward, and a failed check throws, so no partial tree is returned. In a finished
// value the kind tells which member counts; the others keep their defaults.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> fields;

  // Throws std::out_of_range for a missing name, and for a value that is no object, since its map
  // is empty.
  const JsonValue& operator[](const std::string& name) const { return fields.at(name); }
  const JsonValue& operator[](std::size_t i) const { return items.at(i); }
};

class JsonParser {
 public:
  static JsonValue parse(std::string_view text) {
    // Checked before parsing, so string() can copy bytes from 0x80 up without looking at them.
    if (!validUtf8(text)) throw std::runtime_error("JSON: not valid UTF-8");
    JsonParser parser(text);
    JsonValue value = parser.value();
    parser.blanks();
    // Blanks may follow the value, nothing else: "1 2" fails at offset 2.
    if (parser.at_ != text.size()) parser.fail("text after the value");
    return value;
  }

 private:
  explicit JsonParser(std::string_view text) : text_(text) {}
  // As RFC 3629 has it: no overlong form, no surrogate, nothing past U+10FFFF.
  static bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
      const unsigned char lead = b(i);
      // Length by lead byte. 0 marks a byte that can't lead: a continuation byte, 0xC0 and 0xC1
      // (overlong forms only), or one above 0xF4.
      std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
      // Must come before the loop, which reads up to n - 1 bytes past the lead.
      if (n == 0 || i + n > text.size()) return false;
      for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return false;
      // These four leads narrow the second byte's range: ED A0 80, for one, would be the surrogate
      // U+D800.
      if ((lead == 0xE0 && b(i + 1) < 0xA0) || (lead == 0xED && b(i + 1) >= 0xA0) || (lead == 0xF0 && b(i + 1) < 0x90) ||
          (lead == 0xF4 && b(i + 1) >= 0x90))
        return false;
      i += n;
    }
    return true;
  }
  // Takes codes up to 0xFFFF, all that four hex digits can give, so three bytes are enough. U+00E9
  // becomes C3 A9.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  [[noreturn]] void fail(const char* what) const { throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(at_)); }
  void blanks() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_])) ++at_;
  }
  // Leaves the character unread; the caller steps over it. string() indexes the text directly past
  // its opening quote, as blanks count there.
  char peek() {
    blanks();
    if (at_ >= text_.size()) fail("unexpected end");
    return text_[at_];
  }
  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++at_;
  }
  // Matches a prefix only. In "nullx" the x is left over, and the caller refuses it.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
      // control characters.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c == '\\') {
        if (at_ >= text_.size()) fail("unfinished escape");
        const char e = text_[at_++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            if (at_ + 4 > text_.size()) fail("short \\u escape");
            const unsigned code = static_cast<unsigned>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
            at_ += 4;
            // Pairs are refused too, so a character past U+FFFF must stand in the text as raw
            // UTF-8.
            if (code >= 0xD800 && code <= 0xDFFF) fail("a surrogate: not expected here");
            appendUtf8(out, code);
            break;
          }
          default: fail("unknown escape");
        }
        continue;
      }
      out += c;
    }
    if (at_ >= text_.size()) fail("unfinished string");
    ++at_;
    return out;
  }
  JsonValue value() {
    JsonValue v;
    const char c = peek();
    if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      v.text = string();
    } else if (c == '[') {
      v.kind = JsonValue::Kind::kArray;
      ++at_;
      // The empty array is settled here, so the loop can demand a value after each comma: "[1,]"
      // fails.
      if (peek() == ']') {
        ++at_;
        return v;
      }
      for (;;) {
        v.items.push_back(value());
        if (peek() == ']') break;
        expect(',');
      }
      ++at_;
    } else if (c == '{') {
      v.kind = JsonValue::Kind::kObject;
      ++at_;
      if (peek() == '}') {
        ++at_;
        return v;
      }
      for (;;) {
        std::string name = string();
        expect(':');
        // When a name comes twice, the later value replaces the earlier.
        v.fields[name] = value();
        if (peek() == '}') break;
        expect(',');
      }
      ++at_;
    } else if (word("null")) {
    } else if (word("true") || word("false")) {
      v.kind = JsonValue::Kind::kBool;
      // Tells the words apart by their last two letters: "ue" or "se".
      v.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = JsonValue::Kind::kNumber;
      std::size_t used = 0;
      // std::stod stops at the first character that can't belong to the number: "12,3" gives 12
      // and used = 2.
      v.number = std::stod(std::string(text_.substr(at_)), &used);
      at_ += used;
    } else {
      fail("no value");
    }
    return v;
  }

  // A view of the caller's text, which must outlive the parser; the values hold copies.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace kromatik::e2e
