// The character set of the locale in force.
#pragma once

namespace kromatik {

// Whether it is UTF-8, read from the environment (LC_ALL, LC_CTYPE, LANG)
// as setlocale would find it, without loading the locale's files.
bool localeIsUtf8();

}  // namespace kromatik
