// The disk for tests: a HostFileSystem in memory, with folders in the order
// their entries were made, read-only files, entries that are neither files
// nor folders (as a FIFO or a dangling link is), and a full disk to order.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/service_failure.h"
#include "host/host_files.h"

namespace kromatik {

// Keeps each entry as a node in nodes_, keyed by its full path, and the names of each folder in
// order_, which gives listings their order. Entries come and go through add and remove, which
// change both maps together; listing a folder relies on that, since it looks up a node for each
// name in order_. The test helpers take paths without the leading slash, while the overrides take
// them with it, as child builds them. Lookups match the exact spelling, letter case included.
class MemoryFileSystem final : public HostFileSystem {
 public:
  enum class Kind { kFile, kFolder, kOther };
  struct Node {
    Kind kind = Kind::kFile;
    std::string bytes;
    bool readOnly = false;
    // Changes only what length() reports: reads and writes still go by bytes.
    std::int64_t length = -1;  // a length beyond the bytes held, if set
    std::string hostAlias;     // the short name the host gives it, as Windows may
  };

  // The root needs a node of its own: without it forEachName("/") would fail and create would
  // refuse every file in the root.
  MemoryFileSystem() { nodes_["/"] = std::make_shared<Node>(Node{Kind::kFolder, {}, false, -1, {}}); }

  // Paths are below the root, with '/' between folders: "GAMES/CAR.DRV".
  Node& add(const std::string& path, Kind kind = Kind::kFile, std::string bytes = {}) {
    const std::string full = "/" + path;
    auto node = std::make_shared<Node>(Node{kind, std::move(bytes), false, -1, {}});
    nodes_[full] = node;
    // "GAMES/CAR.DRV" is listed as "CAR.DRV" under "/GAMES". Add a path only once: a second add
    // replaces the node but lists the name twice.
    order_[parentOf(full)].push_back(nameOf(full));
    return *node;
  }
  // Takes an entry away, as another program deleting it would.
  void remove(const std::string& path) {
    const std::string full = "/" + path;
    // This drops only the map's share of the node; a File already open on it keeps the bytes
    // alive.
    nodes_.erase(full);
    auto& names = order_[parentOf(full)];
    // The entry must exist, as erasing at end() is undefined.
    names.erase(std::find(names.begin(), names.end(), nameOf(full)));
  }
  std::string bytes(const std::string& path) const { return nodes_.at("/" + path)->bytes; }
  Node& node(const std::string& path) { return *nodes_.at("/" + path); }
  bool exists(const std::string& path) const { return nodes_.count("/" + path) > 0; }
  std::vector<std::string> namesIn(const std::string& folder) const {
    const auto it = order_.find(folder.empty() ? "/" : "/" + folder);
    return it == order_.end() ? std::vector<std::string>{} : it->second;
  }

  std::vector<std::string> current;  // drive C:'s current directory
  std::uint64_t free = 1234567;
  // Each File copies this when it is opened, so set it before the open; a later change does not
  // reach files already open.
  std::size_t storeAtMost = static_cast<std::size_t>(-1);  // bytes a write stores: less is a full disk
  int reads = 0;                                           // folders read
  int questions = 0;                                       // names asked for one by one

  std::optional<std::string> driveRoot(char drive) override {
    return drive == 'C' ? std::optional<std::string>("/") : std::nullopt;
  }
  std::vector<std::string> currentDirectory(char drive) override { return drive == 'C' ? current : std::vector<std::string>{}; }
  std::string child(const std::string& directory, const std::string& name) override {
    return directory == "/" ? "/" + name : directory + "/" + name;
  }
  bool forEachName(const std::string& directory,
                   const std::function<void(const FolderEntry& entry)>& visit) override {
    const auto node = nodes_.find(directory);
    if (node == nodes_.end() || node->second->kind != Kind::kFolder) return false;
    ++reads;
    // The loop walks the stored list itself, so visit must not add or remove entries in this
    // folder.
    for (const std::string& name : order_[directory])
      visit(FolderEntry{name, name.front() == '.', nodes_.at(child(directory, name))->hostAlias});
    return true;
  }
  // An entry of kind kOther counts here although lookAt reports nothing for it: its name is taken
  // all the same.
  bool mayHoldEntry(const std::string& directory, const std::string& name) override {
    ++questions;
    return nodes_.count(child(directory, name)) > 0;
  }
  std::uint64_t entriesAbout(const std::string& directory) override { return order_[directory].size(); }
  std::optional<HostEntry> look(const std::string& directory, const std::string& name) override {
    if (name == "." || name == "..") return HostEntry{name, true, false};
    std::optional<HostEntry> entry = lookAt(child(directory, name));
    // lookAt fills in the whole path as the name; a caller that asked by folder gets the bare name
    // back.
    if (entry) entry->name = name;
    return entry;
  }
  std::optional<HostEntry> lookAt(const std::string& path) override {
    const std::string name = path;
    const auto node = nodes_.find(path);
    if (node == nodes_.end() || node->second->kind == Kind::kOther) return std::nullopt;
    return HostEntry{name, node->second->kind == Kind::kFolder, node->second->readOnly};
  }
  std::unique_ptr<HostFile> open(const std::string& path, OpenOutcome& outcome) override {
    outcome = OpenOutcome::kOpened;
    const auto node = nodes_.find(path);
    if (node == nodes_.end()) {
      const auto parent = nodes_.find(parentOf(path));
      // With no "/nodir", opening "/nodir/car.drv" gives kNoDirectory; opening a missing
      // "/new.drv" gives kNoFile, as the root is a folder.
      outcome = parent != nodes_.end() && parent->second->kind == Kind::kFolder ? OpenOutcome::kNoFile
                                                                                 : OpenOutcome::kNoDirectory;
      return nullptr;
    }
    if (node->second->kind != Kind::kFile || node->second->readOnly)
      throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
    return std::make_unique<File>(node->second, storeAtMost);
  }
  std::unique_ptr<HostFile> openToRead(const std::string& path, OpenOutcome& outcome) override {
    const auto node = nodes_.find(path);
    // Only a read-only file is handled here; the rest goes through open, with its outcomes and its
    // failure for folders and other kinds.
    if (node == nodes_.end() || node->second->kind != Kind::kFile || !node->second->readOnly) return open(path, outcome);
    outcome = OpenOutcome::kOpened;
    return std::make_unique<File>(node->second, storeAtMost);
  }
  void create(const std::string& path) override {
    const auto parent = nodes_.find(parentOf(path));
    if (parent == nodes_.end() || nodes_.count(path)) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
    // add puts the leading slash back, so it is taken off first.
    add(path.substr(1));
  }
  std::uint64_t freeBytes(const std::string&) override { return free; }

 private:
  class File final : public HostFile {
   public:
    File(std::shared_ptr<Node> node, std::size_t storeAtMost) : node_(std::move(node)), storeAtMost_(storeAtMost) {}
    std::int64_t length() override {
      return node_->length >= 0 ? node_->length : static_cast<std::int64_t>(node_->bytes.size());
    }
    std::size_t writeAt(std::int64_t offset, const std::string& bytes) override {
      // The cap applies to each call, not to the file's total; the caller sees a full disk by a
      // result smaller than bytes.size().
      const std::size_t stored = std::min(bytes.size(), storeAtMost_);
      const auto at = static_cast<std::size_t>(offset);
      // One byte at offset 99 of a 96-byte file grows it to 100, with zeros at 96 to 98.
      if (node_->bytes.size() < at + stored) node_->bytes.resize(at + stored, '\0');
      node_->bytes.replace(at, stored, bytes, 0, stored);
      return stored;
    }
    std::string readAt(std::int64_t offset, std::size_t count) override {
      const auto at = static_cast<std::size_t>(offset);
      // substr throws for a start past the end, hence the check; a count running over the end is
      // cut short.
      return at >= node_->bytes.size() ? std::string() : node_->bytes.substr(at, count);
    }
    void close() override {}

   private:
    std::shared_ptr<Node> node_;
    std::size_t storeAtMost_;
  };

  static std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The parent of "/GAMES/A" is "/GAMES"; for "/GAMES" the slash is at 0 and the cut would leave
    // an empty string, which is no key in nodes_.
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  static std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<std::string, std::vector<std::string>> order_;
};

}  // namespace kromatik
