/*
 * Turns names and raw bytes into text for output: a name with unshowable characters masked, a
 * quoted JSON string, or lower-case hex. The first two walk the input a character at a time, and a
 * decoded length of 0 makes them step one byte, so malformed input still ends.
 */
#include "app/scripts/batch_text.h"

#include <cstdio>

#include "core/utf8.h"

namespace kromatik {

std::string plainName(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t code = 0;
    std::size_t length = utf8 ? utf8Character(name, code) : 0;
    if (length == 0) {
      // A stray byte: as an 8-bit terminal would read it.
      length = 1;
      code = static_cast<unsigned char>(name.front());
    }
    if (!shownAsItIs(code) || (!utf8 && code >= 0x80))
      out += '?';
    else
      out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    if (length == 0) {
      // One replacement character per undecodable byte: the byte's value is lost, and different
      // names can give the same string.
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (isControlCode(code)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
      out += escaped;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

void appendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // High half first: 0xA7 gives "a7".
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

std::string hexBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) appendHexByte(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace kromatik
