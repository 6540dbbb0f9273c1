// The file service: findFiles (a directory search that writes its listing
// on the console), openBinary, fileLength and putByte, on the host file
// system through HostFileSystem. Every failure raises a ServiceFailure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.h"
#include "services/screen/console.h"
#include "services/files/folder_names.h"
#include "services/files/open_file_table.h"
#include "services/files/resolve_name.h"

namespace kromatik {

class FileService {
 public:
  FileService(HostFileSystem& host, Console& console, OpenFileTable& files);
  FileService(const FileService&) = delete;
  FileService& operator=(const FileService&) = delete;

  // Writes the header line, the matching entries and the free-space line.
  // Raises 64 or 68 before writing anything, 53 after the header.
  void findFiles(std::string_view pattern);
  // Opens (creating it when missing) for reading and writing at byte
  // positions. Raises 52, 55, 64, 67, 68, 70, 75, 76.
  void openBinary(std::string_view name, int fileNumber);
  // The length in bytes, in full even beyond the 32-bit range.
  std::int64_t fileLength(int fileNumber);
  // Writes the text's bytes from the 1-based position on.
  void putByte(int fileNumber, std::int64_t position, std::string_view text);

 private:
  class Drives;

  // The host directory of all components but the last; nothing when one of
  // them does not exist.
  std::optional<std::string> hostDirectory(const ResolvedName& name);
  // The entries of a host directory whose short names match a pattern
  // component, sorted by short name; below a drive's root "." and ".." too.
  // A listing needs no file's write permission: with kNoFileModes a name
  // the host listed as a plain file is not looked at (a large folder's
  // names would each cost a look), and its readOnly is not known (false).
  enum class Modes : std::uint8_t { kEvery, kNoFileModes };
  std::vector<std::pair<std::string, HostEntry>> matchingEntries(const std::string& directory,
                                                                 const std::string& pattern, bool root,
                                                                 HiddenNames hidden = HiddenNames::kSkipped,
                                                                 Modes modes = Modes::kEvery);
  // Whether another entry of its directory may hold the short name `own`
  // that a short host name has of its own: a spelling of it in other letter
  // case that comes before it in byte order, or, where the host gives
  // aliases, one of those.
  bool twinMayComeFirst(const std::string& directory, const std::string& hostName, const std::string& own);
  bool twinListed(const std::string& directory, const std::string& hostName, const std::string& own);
  // The short name, or alias, that a host name has in its directory.
  std::string shortNameIn(const std::string& directory, const std::string& hostName);
  // Opens, creating it when missing, the file of a name that no entry of
  // the directory has; raises 75 unless the name is a canonical short name.
  std::unique_ptr<HostFile> createShortNamed(const std::string& directory, const std::string& wanted);
  OpenFileRecord& record(int fileNumber);

  struct Lookup {
    std::string directory, pattern;
    bool root = false;
    HiddenNames hidden = HiddenNames::kSkipped;
    std::vector<std::pair<std::string, HostEntry>> entries;
  };

  HostFileSystem& host_;
  Console& console_;
  OpenFileTable& files_;
  Lookup lastLookup_;
  // The drives' current directories in short names, since the last search.
  std::map<char, std::optional<std::vector<std::string>>> presented_;
};

}  // namespace kromatik
