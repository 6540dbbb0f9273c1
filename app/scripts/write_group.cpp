/*
 * Gathers open files with the colours due to them, and writes them in the order added once the
 * output is synced.
 */
#include "app/scripts/write_group.h"

#include <algorithm>

namespace kromatik {

bool WriteGroup::holds(const FileIdentity& identity) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Held& held) { return held.file->state().identity == identity; });
}

// Does not check kMost itself: the caller has to ask full().
void WriteGroup::add(std::string path, std::unique_ptr<HeldDriverFile> file, const ColourBytes& colours) {
  held_.push_back({std::move(path), std::move(file), colours});
}

void WriteGroup::commit(BatchOutput& output, const Failed& failed) {
  if (held_.empty()) return;
  output.flush();
  output.sync();
  // Emptied only after the sync, so a raise above leaves the group intact; from here it stays
  // empty even if failed throws.
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (Held& file : held) {
    try {
      file.file->write(file.colours);
      file.file->close();
    } catch (const ServiceFailure& failure) {
      failed(file.path, failure);
    }
  }
}

}  // namespace kromatik
