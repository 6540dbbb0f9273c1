// Everything the file service needs of the host's file system. Host errors
// leave this seam only as ServiceFailure codes. Tests replace it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kromatik {

// An open host file. Every call that fails raises a ServiceFailure.
class HostFile {
 public:
  HostFile() = default;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  virtual ~HostFile() = default;

  virtual std::int64_t length() = 0;
  // Writes at the byte offset; returns how many bytes were stored.
  virtual std::size_t writeAt(std::int64_t offset, const std::string& bytes) = 0;
  virtual bool isCharacterDevice() = 0;
  // Closes the handle; the object is closed afterwards even when it failed.
  virtual void close() = 0;
};

struct HostEntry {
  std::string name;  // as the host spells it
  bool directory = false;
  bool hidden = false;
  bool readOnly = false;
};

enum class OpenOutcome : std::uint8_t { kOpened, kNoFile, kNoDirectory };

class HostFileSystem {
 public:
  HostFileSystem() = default;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;
  virtual ~HostFileSystem() = default;

  // The host directory that stands for a drive's root; nothing when the
  // drive does not exist.
  virtual std::optional<std::string> driveRoot(char drive) = 0;
  // The current directory of a drive as a path below its root, components
  // separated by '/' (empty for the root).
  virtual std::string currentDirectory(char drive) = 0;
  // The entries of a host directory; nothing when it does not exist.
  virtual std::optional<std::vector<HostEntry>> list(const std::string& directory) = 0;
  // Opens an existing regular file for reading and writing.
  virtual std::unique_ptr<HostFile> open(const std::string& path, OpenOutcome& outcome) = 0;
  // Creates an empty file (failing with 67 or 75).
  virtual void create(const std::string& path) = 0;
  virtual std::uint64_t freeBytes(const std::string& directory) = 0;
};

}  // namespace kromatik
