// UTF-8 inside the program, UTF-16 at the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace kromatik {

std::wstring wideFrom(std::string_view utf8);
std::string utf8From(std::wstring_view wide);

}  // namespace kromatik
