// The short names of one host folder, long names included: a host name that
// upper-cased is a valid short name keeps it; any other gets an alias made
// from its name, with a numeric tail counted over the names that share its
// first six characters and extension (in byte order of the host names), and
// from the fifth such name on a tail made from a hash of the name. No two
// names of a folder are shown alike: an alias takes the lowest tail that no
// short name and no earlier alias holds, whatever the folder's order.
//
// The names are gathered in one pass over the folder, in the folder's order,
// and only what a selection can need is kept, so memory follows what is
// selected, not the size of the folder. Pure: it sees names only.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/hashed_index.h"
#include "host/host_files.h"

namespace kromatik {

struct NamedEntry {
  std::string shortName;  // the short name or the alias, upper case
  std::string hostName;
};

// What an alias is made from: the first six characters of the base and the
// extension of up to three, each with every character that a short name
// cannot hold turned into '_'.
struct AliasBasis {
  std::string base;
  std::string extension;
  bool operator<(const AliasBasis& other) const {
    return std::tie(base, extension) < std::tie(other.base, other.extension);
  }
};
AliasBasis aliasBasis(std::string_view hostName);
// The first character of aliasBasis(hostName).base, found without building
// the basis: most names of a folder are passed over by it alone.
char aliasBaseFirst(std::string_view hostName);
// The four hexadecimal digits of the fixed hash of a host name.
std::string aliasHash(std::string_view hostName);

// Whether a pattern selects the names the host hides: a search lists none
// of them, a path may name one.
enum class HiddenNames : std::uint8_t { kSkipped, kSelected };

// The short names and aliases a folder's names hold, each at most twelve
// bytes, kept NUL padded in sixteen, in a table half full: no node a name.
class ShortNameSet {
 public:
  explicit ShortNameSet(std::size_t most);
  // False where the name was held already.
  bool insert(std::string_view name);

 private:
  using Key = std::array<char, 16>;
  std::vector<Key> keys_;
  HashedIndex index_;
};

class FolderNames {
 public:
  // Selects the entries whose short name matches an upper-case pattern
  // component (no wildcard: that one name).
  static FolderNames matching(std::string pattern, HiddenNames hidden = HiddenNames::kSkipped);
  // Selects the entry of one host name.
  // Selects the entry of one host name. Its classes are kept to the depth
  // of that many tail digits; when the name's alias lies deeper, complete()
  // says false and the folder must be read again with a greater depth.
  static FolderNames ofHostName(std::string hostName, int depth = 2);

  // Every host name of the folder but "." and "..", hidden ones included:
  // they take part in the numbering, though a pattern never selects them.
  // A short name the host gives a name itself is used as it is.
  void add(const FolderEntry& entry);
  void add(std::string_view hostName, bool hidden) { add(FolderEntry{hostName, hidden, {}}); }
  // The selected entries, sorted by short name; once, after the last add:
  // the names are handed over, not copied.
  std::vector<NamedEntry> selected();
  bool complete() const { return complete_; }

 private:
  enum class Mode : std::uint8_t { kPattern, kHostName };
  struct Group {
    std::vector<std::string> first;  // the four first members in byte order
  };

  // A name that takes an alias, and the stem it takes it from: the
  // extension and the stem NUL padded in place, which orders them as their
  // texts (a large folder holds half a million claims at once).
  struct Claim {
    std::array<char, 4> extension;  // at most three characters
    std::array<char, 8> stem;       // at most six
    bool hashed;
    std::string hostName;
    auto operator<=>(const Claim&) const = default;
    template <std::size_t N>
    static std::array<char, N> field(std::string_view text) {
      std::array<char, N> padded{};
      text.copy(padded.data(), N - 1);
      return padded;
    }
  };

  FolderNames(Mode mode, std::string target, int depth);
  bool nearTarget(const std::string& stem) const;
  std::vector<Claim> takeClaimsInOrder();
  std::size_t claimsAtMost() const;  // as many as the groups' members and the hash candidates
  std::optional<std::string> assign(const Claim& claim, ShortNameSet& used);
  bool wantsShortName(const std::string& upper) const;
  bool tracksGroup(const AliasBasis& basis) const;
  // Whether the host name's group can be tracked at all, by its first
  // character: a cheap look before its basis is built.
  bool mayTrack(std::string_view hostName) const {
    return aliasesCanMatch_ && (stemFirst_ == 0 || aliasBaseFirst(hostName) == stemFirst_);
  }
  bool wantsHashForm(const AliasBasis& basis, const std::string& hash) const;
  bool selects(const NamedEntry& entry) const;
  // Whether the name is kept as a member of its group.
  bool addMember(const AliasBasis& basis, const std::string& hostName);

  Mode mode_;
  std::string target_;
  int depth_;
  HiddenNames hiddenNames_ = HiddenNames::kSkipped;
  bool complete_ = true;
  bool aliasesCanMatch_ = true;
  // The first character every stem that can matter begins with, or 0 when
  // any may (a pattern that starts with a wildcard).
  char stemFirst_ = 0;
  // Of the host name asked for: its short name if it is one, its basis and
  // hash form.
  std::optional<std::string> targetShortName_;
  AliasBasis targetBasis_;
  std::string targetHashStem_;
  // Each host name that holds a short name, with that name (case twins
  // hold one alike), sorted only when the selection is made; kept where a
  // selection may need them.
  std::vector<NamedEntry> owners_;
  std::map<AliasBasis, Group> groups_;
  // Members whose hash form may be selected (their basis is made again).
  std::vector<std::string> hashCandidates_;
  std::set<std::string> hidden_;  // of the names kept
  // Per level, extension and what is left of the stem: the lowest tail
  // that may still be free.
  std::map<std::tuple<int, std::string, std::string>, int> nextTail_;
};

}  // namespace kromatik
