/*
 * Converts between UTF-16 units and WTF-8 bytes, one code point per loop pass. Encoding joins
 * proper surrogate pairs and passes a lone one on as it is; decoding is strict and gives up the
 * whole text at the first bad sequence. Empty input gives an empty text both ways.
 */
#include "core/wtf8.h"

#include "core/utf8.h"

namespace kromatik {

namespace {

constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string wtf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (isHighSurrogate(code) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    char bytes[4] = {};
    out.append(bytes, encodeUtf8(code, bytes));
  }
  return out;
}

std::optional<std::u16string> utf16FromWtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  bool afterHigh = false;  // the last unit was a lone high surrogate
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // 0xF5 upwards would pass U+10FFFF: length 0.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    // The least value needing this length: E0 80 80 decodes to 0, below 0x800, so it is refused.
    const char32_t least = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF) return std::nullopt;
    if (isLowSurrogate(code) && afterHigh) return std::nullopt;  // a pair spelled apart
    afterHigh = isHighSurrogate(code);
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

}  // namespace kromatik
