/*
 * Keeps the log's written lines packed under their names, then groups the names by the file each
 * reaches now. change() numbers the written lines as they come, and files() sorts by those
 * numbers. Names and identities are stored once and only ever added to, so the indexes that lines
 * hold stay valid.
 */
#include "app/scripts/restore_plan.h"

#include <algorithm>

namespace kromatik {

namespace {

void pack(const RgbTriple& colour, std::uint8_t* into) {
  into[0] = static_cast<std::uint8_t>(colour.red);
  into[1] = static_cast<std::uint8_t>(colour.green);
  into[2] = static_cast<std::uint8_t>(colour.blue);
}

}  // namespace

std::uint32_t RestorePlan::nameIndex(std::string_view name) {
  const auto count = static_cast<std::uint32_t>(names_.size());
  const std::uint32_t index = nameIndex_.find(
      textHash(name), count, [&](std::uint32_t held) { return nameViews_[held] == name; },
      [&](std::uint32_t held) { return textHash(nameViews_[held]); });
  // An index equal to count means a new name. The three containers grow together, so one index
  // serves them all.
  if (index == count) {
    nameViews_.push_back(names_.emplace_back(name));
    linesOf_.emplace_back();
  }
  return index;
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
      // A known identity keeps its index; a new one gets the next place in identities_.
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
    // back() has a line to give: change() adds one right after nameIndex() makes a name.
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
  // No two files tie, as each order number belongs to one line of one name.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.newest > b.newest; });
  return files;
}

}  // namespace kromatik
