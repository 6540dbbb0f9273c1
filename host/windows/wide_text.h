// UTF-8 inside the program, UTF-16 at the Win32 calls. A name keeps its
// exact UTF-16, an unpaired surrogate included, as WTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kromatik {

// Text to show: what is not UTF-8 becomes U+FFFD.
std::wstring wideFrom(std::string_view utf8);
// A name or path exactly; nothing where no Windows name is spelled so.
std::optional<std::wstring> wideName(std::string_view wtf8);
// A name, an argument or text, exactly.
std::string utf8From(std::wstring_view wide);

}  // namespace kromatik
