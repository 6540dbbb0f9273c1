#include "core/utf8.h"

namespace kromatik {

namespace {

// For a lead byte: how many bytes follow, its bits, and the range the
// first of them must be in so that the form is the shortest and the code
// a scalar value. Zero bytes to follow for a byte that leads nothing.
struct Lead {
  int follow;
  char32_t bits;
  std::uint8_t low, high;
};

constexpr Lead leadOf(std::uint8_t byte) {
  if (byte < 0x80) return {0, byte, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x0D, 0x80, 0x9F};  // below the surrogates
  if (byte >= 0xE1 && byte <= 0xEF) return {2, byte & 0x0Fu, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, byte & 0x07u, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 4, 0x80, 0x8F};  // up to U+10FFFF
  return {-1, 0, 0, 0};
}

}  // namespace

Utf8Stream::Step Utf8Stream::feed(std::uint8_t byte) {
  if (left_ == 0) {
    const Lead lead = leadOf(byte);
    if (lead.follow < 0) return Step::kBroken;
    code_ = lead.bits;
    left_ = lead.follow;
    low_ = lead.low;
    high_ = lead.high;
    return left_ == 0 ? Step::kCharacter : Step::kMore;
  }
  if (byte < low_ || byte > high_) {
    left_ = 0;
    return Step::kBroken;
  }
  code_ = (code_ << 6) | (byte & 0x3Fu);
  low_ = 0x80;
  high_ = 0xBF;
  return --left_ == 0 ? Step::kCharacter : Step::kMore;
}

std::size_t utf8Character(std::string_view text, char32_t& code) {
  Utf8Stream stream;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (stream.feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Stream::Step::kMore: continue;
      case Utf8Stream::Step::kCharacter: code = stream.code(); return i + 1;
      case Utf8Stream::Step::kBroken: return 0;
    }
  }
  return 0;
}

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace kromatik
