#include "services/files/folder_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ascii.h"
#include "services/files/resolve_name.h"

namespace kromatik {

namespace {

constexpr std::size_t kAliasBase = 6;
constexpr std::size_t kHashBase = 2;
constexpr std::size_t kExtension = 3;
constexpr std::size_t kNumericTails = 4;  // the fifth name on gets the hash form
// Stand-ins in a name for "some digit of a tail" and "some digit of a hash",
// for asking whether a pattern can match an alias before its tail is known.
constexpr char kAnyTail = '\x01';
constexpr char kAnyHex = '\x02';

bool allowed(unsigned char c) { return c > 0x20 && c < 0x7F && !std::strchr("\"+,:;<=>[]|*?\\/.", c); }

std::string withExtension(std::string base, const std::string& extension) {
  return extension.empty() ? base : base + "." + extension;
}

// The alias with a tail: as much of the stem as leaves room for "~N".
std::string aliasWithTail(const std::string& stem, int tail, const std::string& extension) {
  const std::string digits = std::to_string(tail);
  return withExtension(stem.substr(0, std::min(stem.size(), 8 - 1 - digits.size())) + "~" + digits, extension);
}

std::string hashStem(const AliasBasis& basis, const std::string& hash) { return basis.base.substr(0, kHashBase) + hash; }

// Field matching as the directory search does it, where the name may hold
// the stand-ins above.
bool fieldCouldMatch(std::string_view name, std::string_view pattern, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const char want = i < pattern.size() ? pattern[i] : ' ';
    if (want == '*') return true;
    if (want == '?') continue;
    const char have = i < name.size() ? name[i] : ' ';
    if (have == kAnyTail && want >= '1' && want <= '9') continue;
    if (have == kAnyHex && ((want >= '0' && want <= '9') || (want >= 'A' && want <= 'F'))) continue;
    if (want != have) return false;
  }
  return true;
}

bool couldMatch(const std::string& stem, const std::string& extension, const std::string& pattern) {
  const std::size_t dot = pattern.find('.');
  const std::string_view p(pattern);
  return fieldCouldMatch(stem + "~" + kAnyTail, p.substr(0, dot), 8) &&
         fieldCouldMatch(extension, dot == std::string::npos ? "" : p.substr(dot + 1), kExtension);
}

void insertSorted(std::vector<std::string>& names, const std::string& name, std::size_t keep) {
  names.insert(std::lower_bound(names.begin(), names.end(), name), name);
  if (names.size() > keep) names.pop_back();
}

}  // namespace

AliasBasis aliasBasis(std::string_view hostName) {
  // Upper case, blanks dropped, a whole UTF-8 sequence as one '_'.
  std::string name;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const auto c = static_cast<unsigned char>(hostName[i]);
    if (c == ' ') continue;
    if (c >= 0x80) {
      name += '_';
      const int continuation = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      for (int k = 0; k < continuation && i + 1 < hostName.size() &&
                      (static_cast<unsigned char>(hostName[i + 1]) & 0xC0) == 0x80;
           ++k)
        ++i;
      continue;
    }
    name += upperCase(static_cast<char>(c));
  }
  name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
  AliasBasis basis;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) basis.extension = name.substr(dot + 1, kExtension);
  for (char c : name.substr(0, dot)) {
    if (c == '.') continue;
    if (basis.base.size() == kAliasBase) break;
    basis.base += allowed(static_cast<unsigned char>(c)) ? c : '_';
  }
  for (char& c : basis.extension)
    if (!allowed(static_cast<unsigned char>(c))) c = '_';
  if (basis.base.empty()) basis.base = "_";
  return basis;
}

std::string aliasHash(std::string_view hostName) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : hostName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>((hash >> 16) ^ (hash & 0xFFFF)));
  return text;
}

FolderNames::FolderNames(Mode mode, std::string target) : mode_(mode), target_(std::move(target)) {
  if (mode_ == Mode::kHostName) {
    targetShortName_ = shortNameOf(target_);
    targetBasis_ = aliasBasis(target_);
    targetHashStem_ = hashStem(targetBasis_, aliasHash(target_));
  }
}

FolderNames FolderNames::matching(std::string pattern) {
  FolderNames names(Mode::kPattern, std::move(pattern));
  // Every alias holds a '~': a plain name can only be a short name itself.
  names.aliasesCanMatch_ = names.target_.find_first_of("~*?") != std::string::npos;
  return names;
}

FolderNames FolderNames::ofHostName(std::string hostName) { return FolderNames(Mode::kHostName, std::move(hostName)); }

bool FolderNames::wantsShortName(const std::string& upper) const {
  if (upper.find('~') != std::string::npos) return true;  // it may block an alias's tail
  if (mode_ == Mode::kPattern) return matchesPattern(upper, target_);
  return targetShortName_ == upper;
}

bool FolderNames::tracksGroup(const AliasBasis& basis) const {
  if (!aliasesCanMatch_) return false;
  if (mode_ == Mode::kPattern)
    return couldMatch(basis.base, basis.extension, target_) ||
           couldMatch(basis.base.substr(0, kHashBase) + std::string(4, kAnyHex), basis.extension, target_);
  // Also every group whose members could share the host name's hash form.
  return basis.extension == targetBasis_.extension &&
         basis.base.compare(0, kHashBase, targetBasis_.base, 0, kHashBase) == 0;
}

bool FolderNames::wantsHashForm(const AliasBasis& basis, const std::string& hash) const {
  if (mode_ == Mode::kPattern) return couldMatch(hashStem(basis, hash), basis.extension, target_);
  return basis.extension == targetBasis_.extension && hashStem(basis, hash) == targetHashStem_;
}

bool FolderNames::selects(const NamedEntry& entry) const {
  if (mode_ == Mode::kHostName) return entry.hostName == target_;
  return !hidden_.count(entry.hostName) && matchesPattern(entry.shortName, target_);
}

bool FolderNames::addMember(const AliasBasis& basis, const std::string& hostName) {
  if (!tracksGroup(basis)) return false;
  insertSorted(groups_[basis].first, hostName, kNumericTails);
  if (wantsHashForm(basis, aliasHash(hostName))) hashCandidates_.emplace_back(basis, hostName);
  return true;
}

void FolderNames::add(const FolderEntry& entry) {
  const std::string_view hostName = entry.name;
  const bool hidden = entry.hidden;
  if (hostName.empty() || hostName == "." || hostName == "..") return;
  const std::string name(hostName);
  bool kept = false;
  std::optional<std::string> shortName = shortNameOf(name);
  if (!entry.shortName.empty()) shortName = shortNameOf(entry.shortName);  // the host's own alias
  if (shortName) {
    kept = wantsShortName(*shortName) || (mode_ == Mode::kHostName && name == target_) ||
           (aliasesCanMatch_ && tracksGroup(aliasBasis(name)));
    if (kept) owners_[*shortName].push_back(name);
  } else if (aliasesCanMatch_) {
    kept = addMember(aliasBasis(name), name);
  }
  if (kept && hidden) hidden_.insert(name);
}

std::vector<NamedEntry> FolderNames::take() {
  std::vector<NamedEntry> selected;
  const auto offer = [&](NamedEntry entry) {
    if (selects(entry)) selected.push_back(std::move(entry));
  };
  // Of case twins the first in byte order keeps the short name; the others
  // get aliases like any long name.
  for (auto& [shortName, hosts] : owners_) {
    std::sort(hosts.begin(), hosts.end());
    offer({shortName, hosts.front()});
    for (std::size_t i = 1; i < hosts.size(); ++i) addMember(aliasBasis(hosts[i]), hosts[i]);
  }
  const auto taken = [this](const std::string& alias) { return owners_.count(alias) > 0; };
  std::set<std::string> numbered;
  for (const auto& [basis, group] : groups_) {
    int tail = 1;
    for (const std::string& host : group.first) {
      while (taken(aliasWithTail(basis.base, tail, basis.extension))) ++tail;
      offer({aliasWithTail(basis.base, tail++, basis.extension), host});
      numbered.insert(host);
    }
  }
  // The hash form, its tail counted over the names that share it.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> byHash;
  for (const auto& [basis, host] : hashCandidates_)
    if (!numbered.count(host)) byHash[{hashStem(basis, aliasHash(host)), basis.extension}].push_back(host);
  for (auto& [key, hosts] : byHash) {
    std::sort(hosts.begin(), hosts.end());
    int tail = 1;
    for (const std::string& host : hosts) {
      while (taken(aliasWithTail(key.first, tail, key.second))) ++tail;
      offer({aliasWithTail(key.first, tail++, key.second), host});
    }
  }
  std::sort(selected.begin(), selected.end(), [](const NamedEntry& a, const NamedEntry& b) {
    return a.shortName != b.shortName ? a.shortName < b.shortName : a.hostName < b.hostName;
  });
  return selected;
}

}  // namespace kromatik
