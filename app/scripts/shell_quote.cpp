#include "app/scripts/shell_quote.h"

#include <array>
#include <cctype>

#include "core/utf8.h"

namespace kromatik {

namespace {

// Characters a shell would take as something other than themselves.
constexpr std::string_view kSpecial = " !\"$&'()*;<=>?[\\^`|";
// The letters of $'...' for bytes 7 to 13; every other byte is octal.
constexpr std::string_view kEscapeLetters = "abtnvfr";

// The characters of a name: each a printable character, or a byte to
// escape (a control in any encoding, or a byte of no UTF-8 character, or,
// in a locale that is not UTF-8, any byte beyond ASCII).
template <typename Visit>
void forEachPart(std::string_view name, Visit visit, Charset charset = Charset::kUtf8) {
  while (!name.empty()) {
    const auto byte = static_cast<unsigned char>(name.front());
    if (byte >= 0x20 && byte < 0x7F) {  // most of every name: no decoding
      visit(name.substr(0, 1), true);
      name.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    std::size_t length = charset == Charset::kUtf8 ? utf8Character(name, code) : 0;
    const bool printable = length > 0 && shownAsItIs(code);
    if (!printable && length == 0) length = 1;
    visit(name.substr(0, length), printable);
    name.remove_prefix(length);
  }
}

// kSpecial as a table, for the one test that every character of a name meets.
constexpr std::array<bool, 128> kSpecialTable = [] {
  std::array<bool, 128> table{};
  for (const char c : kSpecial) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Whether bash's brace expansion could change the name: braces around a
// comma or a ".." (a{b,c} is two words, x{1..3} three), which ls leaves
// bare. A lone brace is quoted as ls quotes it.
bool bracesMatter(std::string_view name) {
  if (name == "{" || name == "}") return true;
  for (std::size_t open = name.find('{'); open != std::string_view::npos; open = name.find('{', open + 1)) {
    const std::size_t close = name.find('}', open + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view inside = name.substr(open + 1, close - open - 1);
    if (inside.find(',') != std::string_view::npos || inside.find("..") != std::string_view::npos) return true;
  }
  return false;
}

// Each byte's part in quoting: most names are printable ASCII, and a look
// at a table a byte settles them.
enum class ByteKind : std::uint8_t { kPlain, kSpecial, kBeyond /* printable ASCII */, kBrace };
constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte)
    kinds[static_cast<std::size_t>(byte)] = byte < 0x20 || byte >= 0x7F           ? ByteKind::kBeyond
                                            : kSpecialTable[static_cast<std::size_t>(byte)] ? ByteKind::kSpecial
                                            : byte == '{' || byte == '}'                    ? ByteKind::kBrace
                                                                                            : ByteKind::kPlain;
  return kinds;
}();

// How far the name's plain and brace bytes go from its start, and whether
// a brace is among them.
std::size_t plainRun(std::string_view name, bool& brace) {
  std::size_t at = 0;
  for (; at < name.size(); ++at) {
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(name[at])];
    if (kind == ByteKind::kPlain) continue;
    if (kind != ByteKind::kBrace) break;
    brace = true;
  }
  return at;
}

bool needsQuotes(std::string_view name, Charset charset) {
  if (name.empty() || name.front() == '#' || name.front() == '~') return true;
  bool brace = false;
  const std::size_t ascii = plainRun(name, brace);
  if (ascii < name.size() && kByteKinds[static_cast<unsigned char>(name[ascii])] == ByteKind::kSpecial) return true;
  if ((brace || ascii < name.size()) && bracesMatter(name)) return true;
  bool needs = false;
  forEachPart(
      name.substr(ascii),
      [&](std::string_view part, bool printable) {
        needs = needs || !printable || (part.size() == 1 && kSpecialTable[static_cast<unsigned char>(part.front())]);
      },
      charset);
  return needs;
}

void appendEscape(std::string& out, unsigned char byte) {
  out += '\\';
  if (byte >= 7 && byte <= 13) {
    out += kEscapeLetters[byte - 7];
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// The word's text up to its end: a blank outside quotes, or the text's end.
std::size_t wordEnd(std::string_view text) {
  char quote = 0;  // the quote open: ', " or $ for $'
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == 0) {
      if (c == ' ') return i;
      if (c == '\'' || c == '"') quote = c;
      else if (c == '$' && i + 1 < text.size() && text[i + 1] == '\'') quote = '$', ++i;
      else if (c == '\\') ++i;
    } else if (quote == '$' && c == '\\') {
      ++i;
    } else if (c == (quote == '$' ? '\'' : quote)) {
      quote = 0;
    }
  }
  return quote == 0 ? text.size() : std::string_view::npos;
}

// What a word in the three kinds of quotes says, as a shell reads it.
std::optional<std::string> unquoted(std::string_view word) {
  std::string name;
  for (std::size_t i = 0; i < word.size();) {
    const char c = word[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = word.find(c, i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      name.append(word.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      if (i + 1 >= word.size()) return std::nullopt;
      name += word[i + 1];
      i += 2;
    } else if (c == '$' && i + 1 < word.size() && word[i + 1] == '\'') {
      for (i += 2; i < word.size() && word[i] != '\''; ++i) {
        if (word[i] != '\\' || i + 1 >= word.size()) return std::nullopt;
        const std::size_t letter = kEscapeLetters.find(word[i + 1]);
        if (letter != std::string_view::npos) {
          name += static_cast<char>(7 + letter);
          ++i;
          continue;
        }
        int value = 0;
        for (int k = 1; k <= 3; ++k) {
          const char digit = i + k < word.size() ? word[i + k] : 'x';
          if (digit < '0' || digit > '7') return std::nullopt;
          value = value * 8 + (digit - '0');
        }
        if (value > 255) return std::nullopt;
        name += static_cast<char>(value);
        i += 3;
      }
      if (i >= word.size()) return std::nullopt;
      ++i;
    } else {
      name += c;
      ++i;
    }
  }
  return name;
}

}  // namespace

std::string shellQuoted(std::string_view name, Charset charset) {
  if (!needsQuotes(name, charset)) return std::string(name);
  // Double quotes, as ls writes them, where beside its single quotes a
  // name holds only letters, digits, blanks, characters beyond ASCII and
  // "%+,-.:@]_" (and '#' or '~' in front): "it's", "a 'b"; with anything
  // else, single quotes and '\'' for each single quote ('it'\''s;x').
  constexpr std::string_view kWithinDoubleQuotes = " %+,-.:@]_'";
  bool plainOtherwise = !bracesMatter(name);
  bool first = true;
  forEachPart(
      name,
      [&](std::string_view part, bool printable) {
        const char c = part.front();
        const bool fits = part.size() > 1 || std::isalnum(static_cast<unsigned char>(c)) ||
                          kWithinDoubleQuotes.find(c) != std::string_view::npos || (first && (c == '#' || c == '~'));
        plainOtherwise = plainOtherwise && printable && fits;
        first = false;
      },
      charset);
  if (plainOtherwise && name.find('\'') != std::string_view::npos) return "\"" + std::string(name) + "\"";
  std::string out = "'";
  bool escaping = false;  // inside $'...' rather than '...'
  forEachPart(
      name,
      [&](std::string_view part, bool printable) {
    if (!printable) {
      if (!escaping) out += "'$'";
      escaping = true;
      for (const char byte : part) appendEscape(out, static_cast<unsigned char>(byte));
      return;
    }
    if (part == "'") {
      out += "'\\''";  // from either kind of quote
      escaping = false;
      return;
    }
    if (escaping) out += "''";
    escaping = false;
    out.append(part);
      },
      charset);
  out += '\'';
  return out;
}

bool takeShellQuoted(std::string_view& text, std::string_view& name, std::string& unquotedName) {
  // Most names need no quotes: such a word is its own name.
  bool brace = false;
  const std::size_t plain = plainRun(text, brace);
  if (plain > 0 && (plain == text.size() || text[plain] == ' ') && text.front() != '#' && text.front() != '~' &&
      !(brace && bracesMatter(text.substr(0, plain)))) {
    name = text.substr(0, plain);
    text.remove_prefix(plain);
    return true;
  }
  const std::size_t end = wordEnd(text);
  if (end == std::string_view::npos || end == 0) return false;
  const std::string_view word = text.substr(0, end);
  std::optional<std::string> said = unquoted(word);
  // Only the one spelling: a word written otherwise is no name of ours.
  if (!said || (shellQuoted(*said) != word && shellQuoted(*said, Charset::kAscii) != word)) return false;
  text.remove_prefix(end);
  unquotedName = std::move(*said);
  name = unquotedName;
  return true;
}

}  // namespace kromatik
