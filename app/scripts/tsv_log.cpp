#include "app/scripts/tsv_log.h"

#include <array>
#include <optional>
#include <vector>

#include "app/scripts/batch_text.h"
#include "core/ascii.h"
#include "core/utf8.h"

namespace kromatik {

namespace {

// The field's text, where it is exactly what tsvField writes for it.
std::optional<std::string> unescapedTsvField(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i >= field.size()) return std::nullopt;
    switch (field[i]) {
      case 't': text += '\t'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      case 'x': {
        const int high = i + 1 < field.size() ? hexDigitValue(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? hexDigitValue(field[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  if (tsvField(text) != field) return std::nullopt;  // only the one spelling
  return text;
}

// Whether the field is its own text: printable ASCII without a backslash,
// as most names are.
bool plainTsvField(std::string_view field) {
  bool plain = true;
  for (const char c : field) plain = plain && c >= 0x20 && c < 0x7F && c != '\\';
  return plain;
}

// A state --apply writes, and whether the file was written or found so.
bool readTsvState(std::string_view state, LogChange& change) {
  change.written = state == "written";
  change.already = state == "already as it was";
  return change.written || change.already || state == "not written";
}

// The line in the one shape --apply writes, a plain name first, read where
// each field must stand (a log holds millions): NAME, the two colour pairs,
// the state and, after a tab, the identity. False sends the line the
// general way, which reads this shape alike.
bool readPlainTsvLine(std::string_view line, std::size_t firstTab, LogChange& change) {
  constexpr std::size_t kPairs = 2 * 16;  // #RRGGBB/#RRGGBB and its tab, twice
  const std::string_view rest = line.substr(firstTab + 1);
  if (firstTab == 0 || rest.size() <= kPairs || rest[15] != '\t' || rest[31] != '\t') return false;
  change.file = line.substr(0, firstTab);
  if (!plainTsvField(change.file) || !readColourPair(rest.substr(0, 15), change.before) ||
      !readColourPair(rest.substr(16, 15), change.after))
    return false;
  std::string_view state = rest.substr(kPairs);
  const std::size_t tab = state.find('\t');
  if (tab != std::string_view::npos) {
    if (!readIdentity(state.substr(tab + 1), change.identity.emplace())) return false;
    state = state.substr(0, tab);
  }
  return readTsvState(state, change);
}

}  // namespace

std::string tsvField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto escapeByte = [&](unsigned char byte) {
    out += "\\x";
    appendHexByte(out, byte);
  };
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {  // the common case
      out += static_cast<char>(byte);
      text.remove_prefix(1);
      continue;
    }
    char32_t code = byte;
    std::size_t length = byte < 0x80 ? 1 : utf8Character(text, code);
    if (length == 0) {
      escapeByte(byte);
      text.remove_prefix(1);
      continue;
    }
    switch (code) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (!shownAsItIs(code)) {
          for (std::size_t i = 0; i < length; ++i) escapeByte(static_cast<unsigned char>(text[i]));
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string tsvApplyLine(const ApplyLine& line) {
  std::string row = tsvField(line.file) + "\t" + colourPairText(line.before) + "\t" + colourPairText(line.after) +
                    (line.already ? "\talready as it was" : line.written ? "\twritten" : "\tnot written");
  if (line.identity) row += "\t" + identityText(*line.identity);
  return row;
}

std::string tsvFailureLine(std::string_view file, int empty, std::string_view reason) {
  return tsvField(file) + std::string(static_cast<std::size_t>(empty) + 1, '\t') + tsvField(reason);
}

LogLine readTsvApplyLine(std::string_view line, std::size_t firstTab, std::string& name) {
  if (LogChange change; readPlainTsvLine(line, firstTab, change)) return {LogLine::Kind::kChange, change, {}};
  std::array<std::string_view, 6> fields;  // one more than a line has, to tell a longer one
  std::size_t count = 0;
  for (std::size_t from = 0; count < fields.size();) {
    const std::size_t tab = count == 0 ? firstTab : line.find('\t', from);
    fields[count++] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  if (line.find('\0') != std::string_view::npos) return refusedLine("a file name with a NUL byte");
  LogChange change;
  change.file = fields[0];
  if (!plainTsvField(change.file)) {
    std::optional<std::string> file = unescapedTsvField(change.file);
    if (!file) return refusedLine("not a line of --apply");
    name = std::move(*file);
    change.file = name;
  }
  if (count < 3 || count > 5) return refusedLine("not a line of --apply");
  if (count == 4 && fields[1].empty() && fields[2].empty() && !fields[3].empty() && unescapedTsvField(fields[3]))
    return {LogLine::Kind::kFailure, {}, {}};
  if (count == 5 && !readIdentity(fields[4], change.identity.emplace())) return refusedLine("not a line of --apply");
  if (!readTsvState(count >= 4 ? fields[3] : "written", change) || !readColourPair(fields[1], change.before) ||
      !readColourPair(fields[2], change.after))
    return refusedLine("not a line of --apply");
  return checkedChange(change);
}

}  // namespace kromatik
