#pragma once

#include "host/host_files.h"

namespace kromatik {

// The host file system. Drive C: is the root directory, with the process's
// working directory as its current directory; KROMATIK_DRIVE_<letter> maps
// a drive (C: included) to a host directory, whose current directory is the
// working directory when that lies inside it, else its root.
class PosixFileSystem final : public HostFileSystem {
 public:
  std::optional<std::string> driveRoot(char drive) override;
  std::vector<std::string> currentDirectory(char drive) override;
  std::string child(const std::string& directory, const std::string& name) override;
  bool forEachName(const std::string& directory,
                   const std::function<void(const FolderEntry& entry)>& visit) override;
  bool mayHoldEntry(const std::string& directory, const std::string& name) override;
  std::uint64_t entriesAbout(const std::string& directory) override;
  std::optional<HostEntry> look(const std::string& directory, const std::string& name) override;
  std::unique_ptr<FolderLook> lookIn(const std::string& directory) override;
  std::optional<HostEntry> lookAt(const std::string& path) override;
  std::unique_ptr<HostFile> open(const std::string& path, OpenOutcome& outcome) override;
  std::unique_ptr<HostFile> openToRead(const std::string& path, OpenOutcome& outcome) override;
  void create(const std::string& path) override;
  std::optional<FileIdentity> identityAt(const std::string& path) override;
  std::uint64_t freeBytes(const std::string& directory) override;
};

}  // namespace kromatik
