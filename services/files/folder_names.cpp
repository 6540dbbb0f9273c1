#include "services/files/folder_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ascii.h"
#include "core/utf8.h"
#include "services/files/resolve_name.h"

namespace kromatik {

namespace {

constexpr std::size_t kAliasBase = 6;
constexpr std::size_t kHashBase = 2;
constexpr std::size_t kExtension = 3;
constexpr std::size_t kNumericTails = 4;  // the fifth name on gets the hash form
// Tails of one digit keep six characters of the stem, of two digits five,
// and so on: a level is the number of digits. Six levels leave one.
constexpr int kDeepestLevel = 6;
// Stand-ins in a name for "some digit of a tail" and "some digit of a hash",
// for asking whether a pattern can match an alias before its tail is known.
constexpr char kAnyTail = '\x01';
constexpr char kAnyHex = '\x02';

bool allowed(unsigned char c) { return c > 0x20 && c < 0x7F && !std::strchr("\"+,:;<=>[]|*?\\/.", c); }

std::string withExtension(std::string base, const std::string& extension) {
  return extension.empty() ? base : base + "." + extension;
}

// What is left of a stem beside a tail of that many digits.
std::string stemAtLevel(const std::string& stem, int level) {
  return stem.substr(0, std::min(stem.size(), static_cast<std::size_t>(7 - level)));
}

std::string aliasWithTail(const std::string& stem, int tail, const std::string& extension) {
  const std::string digits = std::to_string(tail);
  return withExtension(stemAtLevel(stem, static_cast<int>(digits.size())) + "~" + digits, extension);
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
    if (have == kAnyTail && want >= '0' && want <= '9') continue;
    if (have == kAnyHex && ((want >= '0' && want <= '9') || (want >= 'A' && want <= 'F'))) continue;
    if (want != have) return false;
  }
  return true;
}

// Whether an alias of the stem, with a tail of any length, could match.
bool couldMatch(const std::string& stem, const std::string& extension, const std::string& pattern) {
  const std::size_t dot = pattern.find('.');
  const std::string_view p(pattern);
  if (!fieldCouldMatch(extension, dot == std::string::npos ? "" : p.substr(dot + 1), kExtension)) return false;
  for (int level = 1; level <= kDeepestLevel; ++level)
    if (fieldCouldMatch(stemAtLevel(stem, level) + "~" + std::string(static_cast<std::size_t>(level), kAnyTail),
                        p.substr(0, dot), 8))
      return true;
  return false;
}

bool byShortThenHostName(const NamedEntry& a, const NamedEntry& b) {
  return a.shortName != b.shortName ? a.shortName < b.shortName : a.hostName < b.hostName;
}

bool sharePrefix(const std::string& a, const std::string& b, std::size_t length) {
  return a.compare(0, length, b, 0, length) == 0;
}

void insertSorted(std::vector<std::string>& names, const std::string& name, std::size_t keep) {
  names.insert(std::lower_bound(names.begin(), names.end(), name), name);
  if (names.size() > keep) names.pop_back();
}

}  // namespace

ShortNameSet::ShortNameSet(std::size_t most) : index_(2) {
  keys_.reserve(most);
  index_.reserve(most);
}

bool ShortNameSet::insert(std::string_view name) {
  Key key{};
  name.copy(key.data(), key.size());
  const auto hashOf = [&](const Key& held) { return textHash(std::string_view(held.data(), held.size())); };
  const auto count = static_cast<std::uint32_t>(keys_.size());
  if (index_.find(hashOf(key), count, [&](std::uint32_t held) { return keys_[held] == key; },
                  [&](std::uint32_t held) { return hashOf(keys_[held]); }) != count)
    return false;
  keys_.push_back(key);
  return true;
}

AliasBasis aliasBasis(std::string_view hostName) {
  // Upper case, blanks dropped, a whole UTF-8 character as one '_'.
  std::string name;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const auto c = static_cast<unsigned char>(hostName[i]);
    if (c == ' ') continue;
    if (c >= 0x80) {
      name += '_';
      char32_t code = 0;
      const std::size_t length = utf8Character(hostName.substr(i), code);
      if (length > 1) i += length - 1;  // a stray byte is a '_' of its own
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

char aliasBaseFirst(std::string_view hostName) {
  // Blanks and leading dots are dropped; a UTF-8 sequence or a character a
  // short name cannot hold is '_'; a name of nothing else is "_".
  for (const char c : hostName) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '.') continue;
    if (u >= 0x80) return '_';
    const char upper = upperCase(c);
    return allowed(static_cast<unsigned char>(upper)) ? upper : '_';
  }
  return '_';
}

std::string aliasHash(std::string_view hostName) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : hostName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>((hash >> 16) ^ (hash & 0xFFFF)));
  return text;
}

FolderNames::FolderNames(Mode mode, std::string target, int depth) : mode_(mode), target_(std::move(target)), depth_(depth) {
  if (mode_ == Mode::kHostName) {
    targetShortName_ = shortNameOf(target_);
    targetBasis_ = aliasBasis(target_);
    targetHashStem_ = hashStem(targetBasis_, aliasHash(target_));
    stemFirst_ = targetBasis_.base.front();  // the hash stem's too
  } else if (!target_.empty() && target_.front() != '*' && target_.front() != '?' && target_.front() != '.') {
    stemFirst_ = target_.front();  // a literal first character of the pattern
  }
}

FolderNames FolderNames::matching(std::string pattern, HiddenNames hidden) {
  FolderNames names(Mode::kPattern, std::move(pattern), kDeepestLevel);
  names.hiddenNames_ = hidden;
  // Every alias holds a '~': a plain name can only be a short name itself.
  names.aliasesCanMatch_ = names.target_.find_first_of("~*?") != std::string::npos;
  return names;
}

FolderNames FolderNames::ofHostName(std::string hostName, int depth) {
  return FolderNames(Mode::kHostName, std::move(hostName), std::clamp(depth, 1, kDeepestLevel));
}

bool FolderNames::wantsShortName(const std::string& upper) const {
  if (upper.find('~') != std::string::npos) return true;  // it may block an alias's tail
  if (mode_ == Mode::kPattern) return matchesPattern(upper, target_);
  return targetShortName_ == upper;
}

// Whether a stem shares its class at the tracked depth with a stem the
// host name asked for may have.
bool FolderNames::nearTarget(const std::string& stem) const {
  const std::size_t kept = static_cast<std::size_t>(7 - depth_);
  return sharePrefix(stem, targetBasis_.base, kept) || sharePrefix(stem, targetHashStem_, kept);
}

bool FolderNames::tracksGroup(const AliasBasis& basis) const {
  if (!aliasesCanMatch_) return false;
  if (mode_ == Mode::kPattern)
    return couldMatch(basis.base, basis.extension, target_) ||
           couldMatch(basis.base.substr(0, kHashBase) + std::string(4, kAnyHex), basis.extension, target_);
  // Also every group whose members could share a class with the host name.
  if (basis.extension != targetBasis_.extension) return false;
  // A hash stem begins with what the base keeps of its first two characters.
  const std::size_t kept = std::min({kHashBase, static_cast<std::size_t>(7 - depth_), basis.base.size()});
  return nearTarget(basis.base) || sharePrefix(basis.base, targetBasis_.base, kept) ||
         sharePrefix(basis.base, targetHashStem_, kept);
}

bool FolderNames::wantsHashForm(const AliasBasis& basis, const std::string& hash) const {
  if (mode_ == Mode::kPattern) return couldMatch(hashStem(basis, hash), basis.extension, target_);
  return basis.extension == targetBasis_.extension && nearTarget(hashStem(basis, hash));
}

bool FolderNames::selects(const NamedEntry& entry) const {
  if (mode_ == Mode::kHostName) return entry.hostName == target_;
  return (hiddenNames_ == HiddenNames::kSelected || !hidden_.count(entry.hostName)) &&
         matchesPattern(entry.shortName, target_);
}

bool FolderNames::addMember(const AliasBasis& basis, const std::string& hostName) {
  if (!tracksGroup(basis)) return false;
  insertSorted(groups_[basis].first, hostName, kNumericTails);
  if (wantsHashForm(basis, aliasHash(hostName))) hashCandidates_.push_back(hostName);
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
           (mayTrack(name) && tracksGroup(aliasBasis(name)));
    if (kept) owners_.push_back({std::move(*shortName), name});
  } else if (mayTrack(name)) {
    kept = addMember(aliasBasis(name), name);
  }
  if (kept && hidden) hidden_.insert(name);
}

std::vector<NamedEntry> FolderNames::selected() {
  // Each name is handed over as it is placed, and what held it let go: a
  // large folder's names are held once at a time.
  std::vector<NamedEntry> selected;
  const auto offer = [&](NamedEntry entry) {
    if (selects(entry)) selected.push_back(std::move(entry));
  };
  // Of case twins the first in byte order keeps the short name; the others
  // get aliases like any long name. A folder that lists one name twice (a
  // mount that ignores case over files that differ in case) has a second
  // entry its name cannot reach: opening that name opens the first, so the
  // second's alias is numbered but never selected.
  const std::size_t most = owners_.size() + claimsAtMost();  // twins among the owners take aliases
  selected.reserve(most);
  ShortNameSet used(most);
  std::set<std::string> unreachable;
  std::sort(owners_.begin(), owners_.end(), byShortThenHostName);
  for (std::size_t i = 0; i < owners_.size(); ++i) {
    NamedEntry& owner = owners_[i];
    if (i > 0 && owner.shortName == owners_[i - 1].shortName) {
      if (owner.hostName == owners_[i - 1].hostName) unreachable.insert(owner.hostName);
      addMember(aliasBasis(owner.hostName), owner.hostName);
      continue;
    }
    used.insert(owner.shortName);
    // The name stays for its twins to be told from; the next sees its own.
    offer({owner.shortName, i + 1 < owners_.size() && owners_[i + 1].shortName == owner.shortName
                                ? owner.hostName
                                : std::move(owner.hostName)});
  }
  owners_ = {};
  for (Claim& claim : takeClaimsInOrder()) {
    if (std::optional<std::string> alias = assign(claim, used)) {
      if (!unreachable.count(claim.hostName)) offer({std::move(*alias), std::move(claim.hostName)});
    } else if (claim.hostName == target_) {
      complete_ = false;
    }
  }
  std::sort(selected.begin(), selected.end(), byShortThenHostName);
  return selected;
}

std::size_t FolderNames::claimsAtMost() const {
  std::size_t most = hashCandidates_.size();
  for (const auto& [basis, group] : groups_) most += group.first.size();
  return most;
}

// Every name that needs an alias, with the stem it takes it from: the first
// four of a group their group's, the others their hash form's. In the order
// the tails are handed out, which no order of the folder changes: by
// extension and stem, numbered before hashed, then by host name.
std::vector<FolderNames::Claim> FolderNames::takeClaimsInOrder() {
  std::vector<Claim> claims;
  claims.reserve(claimsAtMost());
  std::set<std::string> numbered;
  for (auto& [basis, group] : groups_)
    for (std::string& host : group.first) {
      numbered.insert(host);
      claims.push_back({Claim::field<4>(basis.extension), Claim::field<8>(basis.base), false, std::move(host)});
    }
  groups_.clear();
  for (std::string& host : hashCandidates_) {
    if (numbered.count(host)) continue;
    const AliasBasis basis = aliasBasis(host);
    claims.push_back({Claim::field<4>(basis.extension), Claim::field<8>(hashStem(basis, aliasHash(host))), true,
                      std::move(host)});
  }
  hashCandidates_ = {};
  std::sort(claims.begin(), claims.end());
  claims.erase(std::unique(claims.begin(), claims.end()), claims.end());
  return claims;
}

// The lowest tail of one digit that no name of the folder holds; when all
// nine are held, the lowest of two digits among the stems that share five
// characters, and so on. Each level is handed out in claim order, so an
// alias depends only on the names whose stems share its own.
std::optional<std::string> FolderNames::assign(const Claim& claim, ShortNameSet& used) {
  const std::string extension = claim.extension.data(), stem = claim.stem.data();
  for (int level = 1, first = 1; level <= depth_; ++level, first *= 10) {
    for (int tail = std::max(first, nextTail_[{level, extension, stemAtLevel(stem, level)}]);
         tail < first * 10; ++tail) {
      std::string alias = aliasWithTail(stem, tail, extension);
      if (!used.insert(alias)) continue;
      nextTail_[{level, extension, stemAtLevel(stem, level)}] = tail + 1;
      return alias;
    }
  }
  return std::nullopt;
}

}  // namespace kromatik
