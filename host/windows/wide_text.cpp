/*
 * Converts between the program's UTF-8 or WTF-8 and the UTF-16 of Win32 calls, replacing what is
 * malformed in shown text but refusing a malformed name.
 */
#include "host/windows/wide_text.h"

#include <windows.h>

#include "core/wtf8.h"

namespace kromatik {

std::wstring wideFrom(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only counts UTF-16 units; given an explicit length, it counts no terminator.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::optional<std::wstring> wideName(std::string_view wtf8) {
  const std::optional<std::u16string> units = utf16FromWtf8(wtf8);
  if (!units) return std::nullopt;
  return std::wstring(units->begin(), units->end());
}

std::string utf8From(std::wstring_view wide) {
  return wtf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

}  // namespace kromatik
