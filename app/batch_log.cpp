#include "app/batch_log.h"

#include <map>
#include <optional>

#include "app/batch_command.h"
#include "core/ascii.h"

namespace kromatik {

namespace {

// "#RRGGBB/#RRGGBB" into its two colours.
bool colourPair(std::string_view text, RgbTriple& primary, RgbTriple& secondary) {
  if (text.size() != 15 || text[7] != '/') return false;
  const std::optional<RgbTriple> p = colourFromHex(text.substr(0, 7)), s = colourFromHex(text.substr(8));
  if (!p || !s) return false;
  primary = *p;
  secondary = *s;
  return true;
}

bool change(std::string file, std::string_view before, std::string_view after, bool written, LoggedChange& out) {
  out.file = std::move(file);
  out.written = written;
  return !out.file.empty() && colourPair(before, out.beforePrimary, out.beforeSecondary) &&
         colourPair(after, out.afterPrimary, out.afterSecondary);
}

// NAME, blanks, BEFORE " -> " AFTER, and perhaps the dry run's words.
bool textLine(std::string_view line, LoggedChange& out) {
  constexpr std::string_view kDryRun = "  (dry run: not written)";
  const bool dry = line.size() >= kDryRun.size() && line.substr(line.size() - kDryRun.size()) == kDryRun;
  if (dry) line.remove_suffix(kDryRun.size());
  if (line.size() < 15 + 4 + 15 + 3 || line.substr(line.size() - 19, 4) != " -> ") return false;
  const std::string_view after = line.substr(line.size() - 15), before = line.substr(line.size() - 34, 15);
  std::string_view name = line.substr(0, line.size() - 34);
  if (name.size() < 3 || name.substr(name.size() - 2) != "  ") return false;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);  // the column's padding
  return change(std::string(name), before, after, !dry, out);
}

// NAME, BEFORE, AFTER and "written" or "not written" (no fourth field in
// older logs), tab-separated.
bool tsvLine(std::string_view line, LoggedChange& out) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  if (fields.size() != 3 && fields.size() != 4) return false;
  if (fields.size() == 4 && fields[3] != "written" && fields[3] != "not written") return false;
  return change(std::string(fields[0]), fields[1], fields[2], fields.size() == 3 || fields[3] == "written", out);
}

// One flat JSON object of strings, booleans and nulls, as --apply writes
// them; false for anything else.
class FlatObject {
 public:
  static std::optional<std::map<std::string, std::string>> parse(std::string_view text) {
    FlatObject p(text);
    std::map<std::string, std::string> fields;
    if (!p.take('{')) return std::nullopt;
    if (p.take('}')) return p.blanks() ? std::optional(fields) : std::nullopt;
    for (;;) {
      std::string name, value;
      if (!p.string(name) || !p.take(':') || !p.value(value)) return std::nullopt;
      fields[name] = value;
      if (p.take('}')) return p.blanks() ? std::optional(fields) : std::nullopt;
      if (!p.take(',')) return std::nullopt;
    }
  }

 private:
  explicit FlatObject(std::string_view text) : text_(text) {}
  void skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool blanks() {
    skip();
    return at_ == text_.size();
  }
  bool peek(char c) {
    skip();
    return at_ < text_.size() && text_[at_] == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }
  bool value(std::string& out) {
    skip();
    for (const std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        out = word;
        return true;
      }
    }
    return string(out);
  }
  static void append(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  bool string(std::string& out) {
    if (!take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      if (e == 'u') {
        if (at_ + 4 > text_.size()) return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          const int digit = hexDigitValue(text_[at_++]);
          if (digit < 0) return false;
          code = code * 16 + static_cast<unsigned>(digit);
        }
        append(out, code);
      } else {
        const std::string_view plain = "\"\\/", letters = "bfnrt", meant = "\b\f\n\r\t";
        if (plain.find(e) != std::string_view::npos) out += e;
        else if (letters.find(e) != std::string_view::npos) out += meant[letters.find(e)];
        else return false;
      }
    }
    return take('"');
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigitValue(hex[i]), low = hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// An object of the JSON array on its line: "[", "," and "]" around it are
// the array's.
bool jsonLine(std::string_view line, LoggedChange& out) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '[' || line.front() == ',')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == ']' || line.back() == ',')) line.remove_suffix(1);
  const auto fields = FlatObject::parse(line);
  if (!fields || !fields->count("file") || !fields->count("before") || !fields->count("after")) return false;
  std::string file = fields->at("file");
  if (fields->count("file_hex")) {
    const std::optional<std::string> exact = fromHex(fields->at("file_hex"));
    if (!exact) return false;
    file = *exact;
  }
  const bool written = !fields->count("written") || fields->at("written") == "true";
  return change(std::move(file), fields->at("before"), fields->at("after"), written, out);
}

}  // namespace

std::vector<LoggedChange> readApplyLog(std::string_view log) {
  const std::size_t first = log.find_first_not_of(" \t\r\n");
  const bool json = first != std::string_view::npos && log[first] == '[';
  std::vector<LoggedChange> changes;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    // A last line with no line end was cut short where the batch stopped,
    // except the end of a JSON document's object.
    std::string_view line = log.substr(0, end);
    const bool whole = end != std::string_view::npos || json;
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the Windows build's line ends
    LoggedChange change;
    const bool read = json ? jsonLine(line, change)
                           : line.find('\t') != std::string_view::npos ? tsvLine(line, change) : textLine(line, change);
    if (whole && read) changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace kromatik
