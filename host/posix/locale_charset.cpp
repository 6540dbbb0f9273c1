#include "host/posix/locale_charset.h"

#include <cstdlib>
#include <string>

#include "core/ascii.h"

namespace kromatik {

bool localeIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name && *name) break;
  }
  if (!name) return false;
  std::string lower(name);
  for (char& c : lower) c = lowerCase(c);  // not the C library's: its table is a page more to touch at start
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace kromatik
