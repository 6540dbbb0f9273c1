#include "app/scripts/restore_plan.h"

#include <algorithm>
#include <cstring>

namespace kromatik {

namespace {

void pack(const RgbTriple& colour, std::uint8_t* into) {
  into[0] = static_cast<std::uint8_t>(colour.red);
  into[1] = static_cast<std::uint8_t>(colour.green);
  into[2] = static_cast<std::uint8_t>(colour.blue);
}

// A name's hash, eight bytes at a time: names are short, and a log names
// its few files again and again.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    hash ^= hash >> 32;
  }
  // The last bytes: the last eight read whole where there are eight (a
  // load of fixed size, no call), those already hashed shifted out.
  std::uint64_t rest = 0;
  if (name.size() >= 8) {
    std::memcpy(&rest, name.data() + name.size() - 8, 8);
    rest = at == name.size() ? 0 : rest >> (8 * (8 - (name.size() - at)));
  } else {
    for (std::size_t i = 0; i < name.size(); ++i) rest |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  hash ^= rest;
  // Mixed so that the low bits, which pick the slot, hang on every byte.
  hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdULL;
  hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

// A slot's word: the hash's high half, and the name's index + 1.
std::uint64_t slotOf(std::uint64_t hash, std::uint32_t index) { return (hash >> 32) << 32 | (index + 1u); }

}  // namespace

std::uint32_t RestorePlan::nameIndex(std::string_view name) {
  if (slots_.empty()) slots_.assign(64, 0);
  const std::uint64_t hash = nameHash(name);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) {
      const auto index = static_cast<std::uint32_t>(names_.size());
      nameViews_.push_back(names_.emplace_back(name));
      linesOf_.emplace_back();
      slots_[slot] = slotOf(hash, index);
      if (4 * names_.size() > slots_.size()) grow();
      return index;
    }
    const auto index = static_cast<std::uint32_t>(held) - 1;
    if (static_cast<std::uint32_t>(held >> 32) == tag && nameViews_[index] == name) return index;
  }
}

void RestorePlan::grow() {
  std::vector<std::uint64_t> slots(2 * slots_.size(), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t index = 0; index < names_.size(); ++index) {
    const std::uint64_t hash = nameHash(nameViews_[index]);
    std::size_t slot = hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = slotOf(hash, index);
  }
  slots_ = std::move(slots);
}

void RestorePlan::change(const LogChange& line) {
  ++changes_;
  if (!line.written) return;  // a dry run's, or a file a restore found as it was: nothing to put back
  std::vector<Line>& lines = linesOf_[nameIndex(line.file)];
  Line kept{written_++, kNone, {}};
  if (line.identity) {
    // Most lines of a name name the file its line before did.
    if (!lines.empty() && lines.back().identity != kNone && identities_[lines.back().identity] == *line.identity) {
      kept.identity = lines.back().identity;
    } else {
      const auto [at, fresh] = identityIndex_.try_emplace(*line.identity, static_cast<std::uint32_t>(identities_.size()));
      if (fresh) identities_.push_back(*line.identity);
      kept.identity = at->second;
    }
  }
  pack(line.before.primary, kept.colours);
  pack(line.before.secondary, kept.colours + 3);
  pack(line.after.primary, kept.colours + 6);
  pack(line.after.secondary, kept.colours + 9);
  lines.push_back(kept);
}

std::vector<RestorePlan::File> RestorePlan::files(
    const std::function<std::optional<FileIdentity>(const std::string& path)>& identify) const {
  std::vector<File> files;
  std::unordered_map<FileIdentity, std::size_t, IdentityHash> byIdentity;
  for (std::uint32_t name = 0; name < names_.size(); ++name) {
    const std::optional<FileIdentity> reached = identify(names_[name]);
    const std::uint32_t newest = linesOf_[name].back().order;
    if (reached) {
      const auto [at, fresh] = byIdentity.try_emplace(*reached, files.size());
      if (!fresh) {
        File& file = files[at->second];
        file.names.push_back(name);
        file.newest = std::max(file.newest, newest);
        continue;
      }
    }
    files.push_back({{name}, reached, newest});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.newest > b.newest; });
  return files;
}

}  // namespace kromatik
