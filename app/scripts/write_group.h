// The files of a batch whose lines are out, each held open and locked
// until those lines are durable: the lines go out, standard output is
// synced once for all of them, and only then is each file written. So a
// power cut never leaves a file changed whose line is not kept, and a
// group of lines costs one sync, not one a file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scripts/batch_output.h"
#include "services/services.h"

namespace kromatik {

class WriteGroup {
 public:
  static constexpr std::size_t kMost = 64;  // files held at a time
  using Failed = std::function<void(const std::string& path, const ServiceFailure& failure)>;

  bool empty() const { return held_.empty(); }
  bool full() const { return held_.size() >= kMost; }
  bool holds(const FileIdentity& identity) const;
  // The first file not yet written.
  const std::string& firstPath() const { return held_.front().path; }
  void add(std::string path, std::unique_ptr<HeldDriverFile> file, const ColourBytes& colours);
  // Sends the lines and syncs them (raising OutputFailure, with no file
  // written, where standard output fails), then writes and closes each
  // file; a file that fails is given to failed and the others go on.
  void commit(BatchOutput& output, const Failed& failed);

 private:
  struct Held {
    std::string path;
    std::unique_ptr<HeldDriverFile> file;
    ColourBytes colours;
  };
  std::vector<Held> held_;
};

}  // namespace kromatik
