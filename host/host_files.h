// Everything the file service needs of the host's file system. Host errors
// leave this seam only as ServiceFailure codes. Tests replace it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kromatik {

// Which file a name reaches, whatever the name: on POSIX its device and
// inode, on Windows its volume's serial number and its file index. Two
// names reach one file where their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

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
  // Reads up to count bytes at the byte offset (fewer at the end).
  virtual std::string readAt(std::int64_t offset, std::size_t count) = 0;
  // Closes the handle; the object is closed afterwards even when it failed.
  virtual void close() = 0;
  // The file this is; nothing where the host cannot say.
  virtual std::optional<FileIdentity> identity() { return std::nullopt; }
};

struct HostEntry {
  std::string name;  // as the host spells it
  bool directory = false;
  bool readOnly = false;
};

// One name of a folder as the host lists it: whether the host hides it, and
// the short name the host itself gives it, where it has one (Windows).
struct FolderEntry {
  std::string_view name;
  bool hidden = false;
  std::string_view shortName;
  // The host listed it as a plain file itself (not a link, not a folder):
  // a look would find a regular file, unless it changed meanwhile.
  bool plainFile = false;
};

enum class OpenOutcome : std::uint8_t { kOpened, kNoFile, kNoDirectory };
enum class FileAccess : std::uint8_t { kRead, kReadWrite };

// A folder held while many of its names are looked at, as
// HostFileSystem::look does: a listing looks at every name of a large one.
class FolderLook {
 public:
  virtual ~FolderLook() = default;
  virtual std::optional<HostEntry> look(const std::string& name) = 0;
  // As HostFileSystem::mayHoldEntry does.
  virtual bool mayHold(const std::string& name) = 0;
};

class HostFileSystem {
 public:
  HostFileSystem() = default;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;
  virtual ~HostFileSystem() = default;

  // The drive names without a drive letter are on.
  virtual char currentDrive() { return 'C'; }
  // The host directory that stands for a drive's root; nothing when the
  // drive does not exist.
  virtual std::optional<std::string> driveRoot(char drive) = 0;
  // The current directory of a drive: the host names of its folders below
  // the root, outermost first (none for the root).
  virtual std::vector<std::string> currentDirectory(char drive) = 0;
  // The host path of a name inside a host directory.
  virtual std::string child(const std::string& directory, const std::string& name) = 0;
  // Calls visit with every name of a host directory but "." and "..", in
  // the directory's own order; nothing is looked at beyond what listing the
  // folder gives. False when the directory cannot be read.
  virtual bool forEachName(const std::string& directory, const std::function<void(const FolderEntry& entry)>& visit) = 0;
  // Whether a directory may hold an entry of exactly this name, of any
  // kind (a dangling link too): false only where the host says there is
  // none. A cheap question where a folder is large.
  virtual bool mayHoldEntry(const std::string& directory, const std::string& name) = 0;
  // About how many entries a directory holds, from what the host says of
  // its size without reading it; 0 where it cannot say. It only weighs
  // asking for names one by one against reading the folder.
  virtual std::uint64_t entriesAbout(const std::string&) { return 0; }
  // What a name in a directory is, a link counting as what it points to;
  // nothing when it is not there or is neither a file nor a directory.
  virtual std::optional<HostEntry> look(const std::string& directory, const std::string& name) = 0;
  // The same for many names of one directory, and mayHoldEntry too; by
  // those, where the host has no cheaper way.
  virtual std::unique_ptr<FolderLook> lookIn(const std::string& directory) {
    class ByLook final : public FolderLook {
     public:
      ByLook(HostFileSystem& host, std::string directory) : host_(host), directory_(std::move(directory)) {}
      std::optional<HostEntry> look(const std::string& name) override { return host_.look(directory_, name); }
      bool mayHold(const std::string& name) override { return host_.mayHoldEntry(directory_, name); }

     private:
      HostFileSystem& host_;
      std::string directory_;
    };
    return std::make_unique<ByLook>(*this, directory);
  }
  // Opens an existing regular file for reading and writing, deciding on the
  // file it opened. Sets kNoFile or kNoDirectory and returns nothing when
  // the name or its directory is not there; raises 75 for a read-only file,
  // a directory or anything but a regular file, and the host error's code
  // for any other refusal.
  virtual std::unique_ptr<HostFile> open(const std::string& path, OpenOutcome& outcome) = 0;
  // Opens an existing regular file for reading only, deciding as open
  // does, with others' readers welcome: a read-only file is opened, one
  // that another program holds for writing is refused (70).
  virtual std::unique_ptr<HostFile> openToRead(const std::string& path, OpenOutcome& outcome) = 0;
  // What a host path is, as look says; the path as the user's shell gave it.
  virtual std::optional<HostEntry> lookAt(const std::string& path) = 0;
  // Creates an empty file (failing with 67 or 75).
  virtual void create(const std::string& path) = 0;
  // The file a host path reaches now, a link counting as what it points
  // to; nothing where none is there or the host cannot say.
  virtual std::optional<FileIdentity> identityAt(const std::string&) { return std::nullopt; }
  virtual std::uint64_t freeBytes(const std::string& directory) = 0;
};

}  // namespace kromatik
