/*
 * Turns a typed name into a drive and a list of upper-case short components, and tests short names
 * against patterns. resolveName starts from the drive's current directory unless the name begins
 * with a separator, then applies the typed parts in order, cutting ordinary ones to size in
 * shortComponent; bad input raises a ServiceFailure. shortNameOf judges host names instead, and
 * answers with nothing rather than raising. matchesPattern splits name and pattern alike and
 * compares base and extension separately.
 */
#include "services/files/resolve_name.h"

#include "core/path_parts.h"

#include <cstring>

#include "core/ascii.h"
#include "core/service_failure.h"

namespace kromatik {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

[[noreturn]] void badName() { throw ServiceFailure(kBadFileName, Operation::kFindFiles); }

// Wildcards pass here because typed patterns go through shortComponent too; shortNameOf turns them
// away itself.
bool refused(unsigned char c) { return c < 0x20 || std::strchr("\"+,:;<=>[]|", c) != nullptr; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// One typed component in its short form: the base of up to 8 characters, a
// dot inserted after the 8th when none was typed, at most 3 extension
// characters kept.
std::string shortComponent(std::string_view typed) {
  std::string base, extension;
  bool inExtension = false;
  for (char c : typed) {
    if (refused(static_cast<unsigned char>(c))) badName();
    if (c == '.') {
      if (inExtension) badName();  // a second dot, or one after an inserted dot
      inExtension = true;
      continue;
    }
    // "longfilename" becomes "LONGFILE.NAM": the ninth character opens the extension, and the
    // final "e" is dropped.
    if (!inExtension && base.size() == kBaseLength) inExtension = true;  // the inserted dot
    if (!inExtension)
      base += upperCase(c);
    else if (extension.size() < kExtensionLength)
      extension += upperCase(c);
  }
  // Blanks at the end of a field are its padding, as in a listing entry. A
  // field of blanks alone stays as it is: it names nothing.
  for (std::string* field : {&base, &extension})
    if (const std::size_t last = field->find_last_not_of(' '); last != std::string::npos) field->erase(last + 1);
  return extension.empty() ? base : base + "." + extension;
}

bool matchField(const std::string& name, const std::string& pattern, std::size_t width) {
  for (std::size_t i = 0, p = 0; i < width; ++i, ++p) {
    const char want = p < pattern.size() ? pattern[p] : ' ';
    // Whatever follows the star in this field is ignored: "A*B" matches like "A*".
    if (want == '*') return true;
    const char have = i < name.size() ? name[i] : ' ';
    if (want != '?' && want != have) return false;
  }
  return true;
}

}  // namespace

std::string ResolvedName::path() const {
  std::string out{drive, ':', '\\'};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '\\';
    out += components[i];
  }
  return out;
}

ResolvedName resolveName(std::string_view name, const DriveTable& drives) {
  ResolvedName resolved;
  resolved.drive = drives.currentDrive();
  if (name.size() >= 2 && name[1] == ':') {
    resolved.drive = upperCase(name[0]);
    name.remove_prefix(2);
  }
  const std::optional<std::vector<std::string>> current = drives.currentDirectory(resolved.drive);
  // Checked for rooted names as well, so an unknown drive letter fails here whatever follows it.
  if (!current) throw ServiceFailure(kDeviceUnavailable, Operation::kFindFiles);
  if (name.empty() || !isSeparator(name.front())) {
    resolved.components = *current;
    resolved.currentPrefix = current->size();
  }

  const std::vector<std::string_view> typed = partsBetween(name, isSeparator);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const std::string_view part = typed[i];
    const bool last = i + 1 == typed.size();
    if (part.empty()) {
      // An empty last component keeps the file's place after a trailing separator, so "\A\" gives
      // "A" and "", not a file "A".
      if (last) resolved.components.emplace_back();
      continue;  // a leading separator, or two in a row
    }
    if (part == ".") {
      if (last) resolved.components.emplace_back();
      continue;
    }
    if (part == "..") {
      if (resolved.components.empty()) badName();
      resolved.components.pop_back();
      // From current directory A\B, "..\C" leaves A and C with a prefix of 1.
      resolved.currentPrefix = std::min(resolved.currentPrefix, resolved.components.size());
      if (last) resolved.components.emplace_back();
      continue;
    }
    if (part.front() == '.') badName();
    resolved.components.push_back(shortComponent(part));
    // The limit holds at every step, not only once ".." has shortened it.
    if (resolved.path().size() > ResolvedName::kMaxLength) badName();
  }
  if (resolved.components.empty()) resolved.components.emplace_back();
  // The last component never counts as prefix. The list is not empty here, so equal sizes are at
  // least 1 and the decrement cannot wrap.
  if (resolved.currentPrefix == resolved.components.size()) --resolved.currentPrefix;
  const std::string& file = resolved.components.back();
  resolved.pattern = file.find_first_of("*?") != std::string::npos;
  if (resolved.path().size() > ResolvedName::kMaxLength) badName();
  return resolved;
}

std::optional<std::string> shortNameOf(std::string_view hostName) {
  if (hostName.empty() || hostName.front() == '.') return std::nullopt;
  const std::size_t dot = hostName.find('.');
  const std::size_t baseLength = dot == std::string_view::npos ? hostName.size() : dot;
  if (baseLength == 0 || baseLength > kBaseLength) return std::nullopt;
  if (dot != std::string_view::npos) {
    const std::size_t extensionLength = hostName.size() - dot - 1;
    // A trailing dot disqualifies the name: "foo." has no short form, "foo" has.
    if (extensionLength == 0 || extensionLength > kExtensionLength) return std::nullopt;
    if (hostName.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
  }
  std::string out;
  for (char c : hostName) {
    const auto u = static_cast<unsigned char>(c);
    if (refused(u) || u == ' ' || u == '*' || u == '?' || u == '\\' || u == '/' || u >= 0x7F) return std::nullopt;
    out += upperCase(c);
  }
  return out;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  // A pattern without a dot has a blank extension, so "*" matches "FOO" but not "FOO.TXT".
  const ShortNameFields have = splitShortName(name), want = splitShortName(pattern);
  return matchField(have.base, want.base, kBaseLength) && matchField(have.extension, want.extension, kExtensionLength);
}

ShortNameFields splitShortName(std::string_view name) {
  // Splitting at the first dot would leave these two with an empty base.
  if (name == "." || name == "..") return {std::string(name), ""};
  const std::size_t dot = name.find('.');
  return {std::string(name.substr(0, dot)), dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1))};
}

}  // namespace kromatik
