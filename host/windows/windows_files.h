#pragma once

#include "host/host_files.h"

namespace kromatik {

// The Windows file system: real drives with their own current directories
// (KROMATIK_DRIVE_<letter> still maps a drive to a folder), hidden and
// system files hidden by their attributes, read-only as the attribute.
class WindowsFileSystem final : public HostFileSystem {
 public:
  char currentDrive() override;
  std::optional<std::string> driveRoot(char drive) override;
  std::vector<std::string> currentDirectory(char drive) override;
  std::string child(const std::string& directory, const std::string& name) override;
  bool forEachName(const std::string& directory,
                   const std::function<void(const FolderEntry& entry)>& visit) override;
  bool mayHoldEntry(const std::string& directory, const std::string& name) override;
  std::optional<HostEntry> look(const std::string& directory, const std::string& name) override;
  std::optional<HostEntry> lookAt(const std::string& path) override;
  std::unique_ptr<HostFile> open(const std::string& path, OpenOutcome& outcome) override;
  std::unique_ptr<HostFile> openToRead(const std::string& path, OpenOutcome& outcome) override;
  void create(const std::string& path) override;
  std::optional<FileIdentity> identityAt(const std::string& path) override;
  std::uint64_t freeBytes(const std::string& directory) override;
};

}  // namespace kromatik
