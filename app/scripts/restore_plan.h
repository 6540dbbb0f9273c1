// What --restore will do, worked out from the whole log before any file is
// touched: each written line kept in 20 bytes (a log of a million lines
// fits in a few tens of megabytes), the lines of each name side by side so
// that a name's are walked in order, and the names grouped by the file each
// reaches now, so that each file is opened, checked and written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/scripts/batch_log.h"
#include "core/hashed_index.h"

namespace kromatik {

class RestorePlan final : public LogSink {
 public:
  using Refused = std::function<void(std::size_t line, std::string why)>;
  explicit RestorePlan(Refused refused) : refused_(std::move(refused)) {}

  void change(const LogChange& line) override;
  void refused(std::size_t line, std::string why) override { refused_(line, std::move(why)); }
  // The lines of --apply read, written or not.
  std::size_t changes() const { return changes_; }

  // One line to put back, as the log has it.
  struct Step {
    const std::string& file;
    ColourPair before, after;
    std::optional<FileIdentity> identity;
  };
  // A file to restore: the names of the log that reach it (the first is
  // the one to open) and what it is now, where that could be learnt.
  struct File {
    std::vector<std::uint32_t> names;
    std::optional<FileIdentity> reached;
    std::uint32_t newest = 0;  // its newest line
  };
  // The files, the one whose newest line is newest first: the order a
  // restore line by line, last line first, first reaches them.
  std::vector<File> files(const std::function<std::optional<FileIdentity>(const std::string& path)>& identify) const;
  const std::string& name(std::uint32_t index) const { return names_[index]; }
  // Each line of the file, newest first.
  template <typename Visit>
  void eachStep(const File& file, const Visit& visit) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Line {
    std::uint32_t order;     // its place among the written lines of the log
    std::uint32_t identity;  // in identities_, or kNone
    std::uint8_t colours[12];  // before, then after: primary and secondary, red, green, blue
  };

  // The name's index, a new one for a name not seen yet.
  std::uint32_t nameIndex(std::string_view name);

  Refused refused_;
  std::size_t changes_ = 0;
  std::uint32_t written_ = 0;
  std::deque<std::string> names_;
  std::vector<std::string_view> nameViews_;  // of names_, whose strings stay where they are
  HashedIndex nameIndex_;  // of names_, by their textHash
  std::vector<std::vector<Line>> linesOf_;  // of each name, oldest first
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 0x9e3779b97f4a7c15ULL ^ identity.device);
    }
  };
  std::vector<FileIdentity> identities_;
  std::unordered_map<FileIdentity, std::uint32_t, IdentityHash> identityIndex_;
};

template <typename Visit>
void RestorePlan::eachStep(const File& file, const Visit& visit) const {
  const auto unpack = [](const std::uint8_t* from) { return RgbTriple{from[0], from[1], from[2]}; };
  // How many of each name's lines are still to give; a file has few names,
  // most one.
  std::vector<std::size_t> left;
  for (const std::uint32_t name : file.names) left.push_back(linesOf_[name].size());
  for (;;) {
    std::size_t pick = left.size();
    for (std::size_t i = 0; i < left.size(); ++i)
      if (left[i] > 0 && (pick == left.size() || linesOf_[file.names[i]][left[i] - 1].order >
                                                    linesOf_[file.names[pick]][left[pick] - 1].order))
        pick = i;
    if (pick == left.size()) return;
    const std::uint32_t name = file.names[pick];
    const Line& line = linesOf_[name][--left[pick]];
    std::optional<FileIdentity> identity;
    if (line.identity != kNone) identity = identities_[line.identity];
    visit(Step{names_[name],
               {unpack(line.colours), unpack(line.colours + 3)},
               {unpack(line.colours + 6), unpack(line.colours + 9)},
               identity});
  }
}

}  // namespace kromatik
