/*
 * Makes strings of arbitrary bytes, such as file names, fit for output. plainName gives a form for
 * text and TSV rows, jsonString a quoted JSON string, and hexBytes the exact bytes where JSON
 * cannot hold them. plainName, jsonString and isUtf8 share one decoder, utf8Length, and cut the
 * characters it measures off the front until nothing is left. A length of 0 means a malformed
 * start, and each of them deals with that in its own way.
 */
#include "app/batch_text.h"

#include <cstdint>
#include <cstdio>

namespace kromatik {

namespace {

// The length of the well-formed UTF-8 character at the start of text (no
// overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte at once, so text must not be empty; the callers' loops see to that.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  // The lead byte gives the length, its own payload bits and the smallest code that needs this
  // length. C0 and C1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Catches what the byte ranges let through: E0 80 80 gives 0, below 0x800; ED A0 80 gives the
  // surrogate 0xD800; F4 90 80 80 gives 0x110000.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::string plainName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t code = 0;
    std::size_t length = utf8Length(name, code);
    if (length == 0) {
      // A stray byte: as an 8-bit terminal would read it.
      length = 1;
      code = static_cast<unsigned char>(name.front());
    }
    // Tabs and line ends are controls too, so a name cannot split a TSV row or start a new line.
    if (isControl(code))
      out += '?';
    else
      out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
  return out;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx), so C3 A9 adds 1 and not 2.
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8Length(text, code);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8Length(text, code);
    if (length == 0) {
      // A malformed byte becomes one replacement character and only that byte is skipped, so
      // decoding picks up again at the next. The original byte is lost here, which is why jsonFile
      // adds the hex form.
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (isControl(code)) {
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

std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    out += kDigits[u >> 4];
    out += kDigits[u & 0xF];
  }
  return out;
}

}  // namespace kromatik
