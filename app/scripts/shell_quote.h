// A name as GNU ls writes it in its shell-escape quoting style: as it is
// where nothing in it needs quoting, else in single quotes (double quotes
// for a name whose only special character is a single quote), with each
// control character, and each byte that is no part of a UTF-8 character,
// as a $'...' escape. Unlike ls, U+FEFF is escaped too: a log that began
// with it would be read as one that begins with a byte-order mark. So the text is exact, safe on a terminal (no raw
// control byte) and can be pasted into a shell. Written and read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kromatik {

// The character set of the locale in force: in one that is not UTF-8 (C,
// POSIX) a byte above 0x7F is no character a terminal shows, and a
// terminal that reads 8-bit controls would act on some (0x9B is CSI): each
// is escaped, as ls escapes it there.
enum class Charset : std::uint8_t { kUtf8, kAscii };

std::string shellQuoted(std::string_view name, Charset charset = Charset::kUtf8);

// The name that the word at the start of text quotes, where the word is
// exactly what shellQuoted writes for it in either character set (a log
// written in one locale is read in any); the word is taken off text (up to
// the blank or the end that ends it). The name lies in text, or in
// unquotedName where the word is quoted. False for any other word.
bool takeShellQuoted(std::string_view& text, std::string_view& name, std::string& unquotedName);

}  // namespace kromatik
