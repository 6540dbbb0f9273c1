// UTF-16 text as bytes and back, exactly, as WTF-8 spells it: UTF-8, with
// a surrogate that is not half of a pair (which UTF-16 allows in a Windows
// name) as the three bytes its code point would take. Every UTF-16 text
// has one spelling; bytes that spell none name no Windows file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kromatik {

std::string wtf8FromUtf16(std::u16string_view text);
// Nothing where the bytes are not WTF-8: a byte of no character, an
// overlong form, a code point past U+10FFFF, or a pair of surrogates
// spelled apart (the pair has a four-byte spelling of its own).
std::optional<std::u16string> utf16FromWtf8(std::string_view bytes);

}  // namespace kromatik
